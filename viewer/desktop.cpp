#include "desktop.h"

#include <QDesktopServices>

namespace paginor {

void QtDesktop::Open(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

} // namespace paginor
