// The desktop's open action: addresses go to the mail program or web browser, files to the
// program the desktop associates with them, folders to the file manager. One interface, so that
// tests can record what would have been opened.
#pragma once

#include <QUrl>

namespace paginor {

class Desktop {
public:
    virtual ~Desktop() = default;

    // Returns at once; whether a program took the address is not reported.
    virtual void Open(const QUrl& url) = 0;
};

// Through xdg-open, as Qt's desktop services run it on this system, never through a shell; with
// the environment the book was started with (launch_environment.h), not the viewer's own.
class QtDesktop : public Desktop {
public:
    void Open(const QUrl& url) override;
};

} // namespace paginor
