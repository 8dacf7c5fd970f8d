// Where the link under the pointer leads, shown at the bottom of the page display as web
// browsers show it: over the page, only while there is a link to tell of.
#pragma once

#include <QLabel>

namespace paginor {

class HoveredLink : public QLabel {
    Q_OBJECT
public:
    explicit HoveredLink(QWidget* display);

    // Empty: no link under the pointer.
    void Show(const QString& target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();
};

} // namespace paginor
