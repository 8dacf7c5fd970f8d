#include "files.h"
#include "scoped_env.h"
#include "scratch_dir.h"
#include "single_instance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace paginor {
namespace {

struct Received {
    std::string viewer;
    std::string text;
    int tag;
};

// Each test meets in a runtime folder of its own, away from viewers of other tests.
class SingleInstanceTest : public testing::Test {
protected:
    QStringList Sockets() const {
        return QDir(QString::fromStdString(dir_ / "paginor"))
            .entryList({"viewer-*"}, QDir::System | QDir::Files);
    }

    void Listen(SingleInstance& viewer, const std::string& name) {
        QObject::connect(&viewer, &SingleInstance::HandoverReceived,
                         [this, name](const std::string& text, int tag) {
                             received_.push_back({name, text, tag});
                         });
    }

    void WaitForMessages(size_t count) {
        const QDeadlineTimer deadline(10000);
        while (received_.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    test::ScratchDir dir_;
    test::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path().c_str()};
    std::vector<Received> received_;
};

TEST_F(SingleInstanceTest, CopiesOfOneBookCountEachOtherButOtherBooksDoNot) {
    SingleInstance book("Lantern");
    SingleInstance otherBook("Atlas");
    EXPECT_EQ(book.CountInstances(), 1);
    EXPECT_EQ(otherBook.CountInstances(), 1);
    EXPECT_EQ(Sockets().size(), 2);

    SingleInstance secondStart("Lantern");
    EXPECT_EQ(secondStart.CountInstances(), 2);
    // A second start does not listen, so a third still counts two.
    EXPECT_EQ(Sockets().size(), 2);
    SingleInstance thirdStart("Lantern");
    EXPECT_EQ(thirdStart.CountInstances(), 2);
}

// A file opened with one book must not turn the other books' windows to it.
TEST_F(SingleInstanceTest, HandoverReachesOnlyTheRunningCopyOfTheSameBookCutTo255Bytes) {
    SingleInstance book("Lantern");
    SingleInstance otherBook("Atlas");
    book.CountInstances();
    otherBook.CountInstances();
    Listen(book, "Lantern");
    Listen(otherBook, "Atlas");

    SingleInstance secondStart("Lantern");
    ASSERT_EQ(secondStart.CountInstances(), 2);
    const std::string longName(300, 'n');
    secondStart.Broadcast(longName);
    WaitForMessages(1);
    // Time for a stray message to the other book to arrive.
    QTest::qWait(300);

    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].viewer, "Lantern");
    EXPECT_EQ(received_[0].text, longName.substr(0, 255));
    EXPECT_EQ(received_[0].tag, 58);
}

TEST_F(SingleInstanceTest, SocketsOfEndedViewersAreRemovedAndNotCounted) {
    {
        SingleInstance ended("Lantern");
        ended.CountInstances();
        EXPECT_EQ(Sockets().size(), 1);
    }
    EXPECT_TRUE(Sockets().isEmpty());

    // A viewer of the same book that was killed leaves its socket behind, no one listening.
    SingleInstance running("Lantern");
    running.CountInstances();
    const QString ownSocket = Sockets().value(0);
    const std::string stale =
        dir_ / ("paginor/viewer-1-" + ownSocket.section('-', 2).toStdString());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    stale.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_EQ(Sockets().size(), 2);

    SingleInstance secondStart("Lantern");
    EXPECT_EQ(secondStart.CountInstances(), 2);
    EXPECT_EQ(Sockets(), QStringList{ownSocket});
}

TEST_F(SingleInstanceTest, EndingViewerIsNoLongerCountedOrReached) {
    SingleInstance ending("Lantern");
    ASSERT_EQ(ending.CountInstances(), 1);
    Listen(ending, "ending");
    ending.StopListening();
    EXPECT_TRUE(Sockets().isEmpty());
    SingleInstance next("Lantern");
    EXPECT_EQ(next.CountInstances(), 1);
    SingleInstance second("Lantern");
    second.Broadcast("page.html");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_TRUE(received_.empty());
}

TEST_F(SingleInstanceTest, PlantedLinkInPlaceOfTheLockIsNotFollowed) {
    ASSERT_EQ(::mkdir((dir_ / "paginor").c_str(), 0700), 0);
    const std::string target = dir_ / "elsewhere";
    ASSERT_EQ(::symlink(target.c_str(), (dir_ / "paginor/lock").c_str()), 0);
    SingleInstance viewer("Lantern");
    EXPECT_THROW(viewer.CountInstances(), FileError);
    EXPECT_FALSE(FileExists(target));
}

} // namespace
} // namespace paginor

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
