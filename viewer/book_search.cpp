#include "book_search.h"

#include <QMetaObject>

namespace paginor {

BookSearch::BookSearch(QObject* parent) : QObject(parent) {}

BookSearch::~BookSearch() {
    Stop();
}

void BookSearch::Stop() {
    stop_ = true;
    if (worker_.joinable())
        worker_.join();
}

void BookSearch::Build(std::vector<std::string> files, PagePasswordCheck unlocked) {
    Stop();
    stop_ = false;
    worker_ = std::thread([this, files = std::move(files), unlocked = std::move(unlocked)] {
        auto index = std::make_shared<const BookIndex>(BookIndex::Build(files, unlocked, stop_));
        if (stop_)
            return;
        // Handed over on the window's thread; dropped there if this object is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, index] {
                index_ = index;
                emit Ready();
            },
            Qt::QueuedConnection);
    });
}

} // namespace paginor
