// The index of the whole book, built on a thread of its own so that the window stays
// responsive while it reads every page.
#pragma once

#include "book_index.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace paginor {

class BookSearch : public QObject {
    Q_OBJECT
public:
    explicit BookSearch(QObject* parent = nullptr);
    // Stops a build under way and waits for it.
    ~BookSearch() override;

    // Indexes the files anew on another thread; the index before answers until the new one is
    // ready. `unlocked` is asked on that thread.
    void Build(std::vector<std::string> files, PagePasswordCheck unlocked);
    // Stops a build under way and waits for it, so that the files can go.
    void Stop();

    // Nothing until the first build is done.
    std::shared_ptr<const BookIndex> Index() const { return index_; }

signals:
    void Ready();

private:
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::shared_ptr<const BookIndex> index_;
};

} // namespace paginor
