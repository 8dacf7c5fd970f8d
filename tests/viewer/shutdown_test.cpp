// The e-book as a program of its own, ended from outside.
#include "ebook_fixture.h"
#include "sample_bytes.h"
#include "viewer_driver.h"

#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace paginor {
namespace {

using test::FilesIn;
using test::WaitUntil;

class ViewerSignal : public testing::TestWithParam<int> {};

TEST_P(ViewerSignal, EndsTheBookAndRemovesItsFiles) {
    const int signal = GetParam();
    test::ScratchDir dir;
    ::mkdir((dir / "tmp").c_str(), 0700);
    ::mkdir((dir / "run").c_str(), 0700);
    // With settings of its own and pages enough, the rest of the book is still being unpacked
    // behind the first page.
    test::BookFiles pages = {{"index.html", "<p>Page</p>"},
                             {"notes.txt", "x"},
                             {"PAGSET.CFG", "[HTML]\r\nFirst=index.html\r\n"}};
    for (int i = 0; i < 300; ++i)
        pages.push_back({"pages/page" + std::to_string(i) + ".html", test::Text(20000 + i)});
    const std::string book = test::MakeEbook(dir, "Book", pages);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", QString::fromStdString(dir / "tmp"));
    // Apart from books of the same name that other tests run meanwhile.
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir / "run"));
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(book));
    ASSERT_TRUE(process.waitForStarted());
    // Up once its private folder holds the logo and the unpacking behind the first page has
    // begun: most times it ends in the middle of that.
    const auto privateFiles = [&] {
        const QStringList folders = FilesIn(dir / "tmp");
        return folders.size() == 1 ? FilesIn(dir / "tmp/" + folders[0].toStdString())
                                   : QStringList();
    };
    ASSERT_TRUE(WaitUntil([&] {
        const QStringList files = privateFiles();
        return files.contains("rhcorner.gif") && files.contains("notes.txt");
    }));

    ::kill(static_cast<pid_t>(process.processId()), signal);
    ASSERT_TRUE(process.waitForFinished(test::kLoadMilliseconds));
    // Ended by the signal, as whoever sent it expects, after the clean-up.
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(FilesIn(dir / "tmp"), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Signals, ViewerSignal, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int>& param) {
                             return std::string(sigabbrev_np(param.param));
                         });

} // namespace
} // namespace paginor
