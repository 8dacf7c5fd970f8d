// A password field that keeps its text hidden unless the author asks to see it (the small
// eye at its right end), so that the book's password is not on show to whoever passes by.
#pragma once

#include <QLineEdit>

namespace paginor {

class PasswordField : public QLineEdit {
    Q_OBJECT
public:
    PasswordField(const QString& name, const QString& text, QWidget* parent);

    QAction* RevealAction() const { return reveal_; }

protected:
    // The eye is drawn in the field's own text colour, light or dark.
    void changeEvent(QEvent* event) override;

private:
    QAction* reveal_;
};

} // namespace paginor
