// The compiler's about window.
#pragma once

#include <QDialog>

namespace paginor {

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace paginor
