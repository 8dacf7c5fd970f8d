// The viewer window's commands, driven headless: print, clipboard, open, Home, dropped files,
// submitted forms and the about box.
#include "ebook_fixture.h"
#include "files.h"
#include "line_cipher.h"
#include "pdf_page_printer.h"
#include "scripted_dialogs.h"
#include "system_dirs.h"
#include "viewer_driver.h"
#include "viewer_files.h"
#include "viewer_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace paginor {
namespace {

using test::kLoadMilliseconds;
using test::PageView;
using test::RecordingDesktop;
using test::RunJavaScript;
using test::WaitForLoad;
using test::WaitUntil;

// Fires the window's menu action that has this object name, as a reader's menu choice would; the
// tests name commands by object name, such as Print1, Open1 or About2.
void Trigger(ViewerWindow& form, const char* command) {
    form.findChild<QAction*>(command)->trigger();
}

// Clicks the window's button that has this object name, such as ExplorerButton6 for print or
// ExplorerButton4 for Home.
void Click(ViewerWindow& form, const char* button) {
    form.findChild<QAbstractButton*>(button)->click();
}

// Runs an external tool and waits at most kLoadMilliseconds for it to end. Only standard output is
// returned; a tool that cannot start gives an empty string.
std::string ToolOutput(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(kLoadMilliseconds);
    return process.readAllStandardOutput().toStdString();
}

// pdfinfo writes a line such as "Pages:          4"; the offset of 6 skips "Pages:", and std::stoi
// skips the spaces and stops at the line end, giving 4. With no such line, as for a file that was
// never written, the result is 0.
int PdfPages(const std::string& pdf) {
    const std::string info = ToolOutput("pdfinfo", {QString::fromStdString(pdf)});
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
}

// The "-" argument sends the extracted text to standard output instead of to a file.
std::string PdfText(const std::string& pdf) {
    return ToolOutput("pdftotext", {QString::fromStdString(pdf), "-"});
}

// One row of the print table: the book's settings and page, the command that asks for the print,
// and the refusal expected.
struct PrintCase {
    const char* name;
    // Contents of PAGSET.CFG; empty means the book gets no such file at all.
    std::string config;
    std::string page;
    const char* command; // a menu command, or ExplorerButton6
    std::string message; // empty: printed
};

// Gives each parameterised case its own name in the test output.
void PrintTo(const PrintCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewerPrint : public testing::TestWithParam<PrintCase> {};

TEST_P(ViewerPrint, PrintsTheWholePageOrSaysWhyNot) {
    const PrintCase& c = GetParam();
    test::ScratchDir dir;
    test::BookFiles files = {{"index.html", c.page}};
    // Only a non-empty config is written, so the cases without one test the book's defaults.
    if (!c.config.empty())
        files.push_back({"PAGSET.CFG", c.config});
    const std::string book = test::MakeEbook(dir, "Book", files);
    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    ASSERT_TRUE(WaitForLoad(form));
    int dialogsShown = 0;
    const std::string pdf = dir / "printed.pdf";
    // The print dialog is replaced: each call is counted, and the printer is pointed at a PDF file
    // at 100 dots per inch. Returning true answers as if the reader pressed Print.
    form.SetPrintDialog([&](QPrinter& printer) {
        ++dialogsShown;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(100);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    });
    // The spy exists before the command runs, so a Printed signal sent early is still recorded.
    QSignalSpy printed(&form, &ViewerWindow::Printed);

    // rfind with position 0 is a prefix test: names that start with "Explorer" are buttons, all
    // others are menu actions.
    if (std::string(c.command).rfind("Explorer", 0) == 0)
        Click(form, c.command);
    else
        Trigger(form, c.command);
    // The button first asks the page for its documents.
    ASSERT_TRUE(WaitUntil([&] { return !dialogs.messages.empty() || dialogsShown > 0; }));

    // A refusal shows one information message and neither opens the print dialog nor writes a
    // file.
    if (!c.message.empty()) {
        EXPECT_EQ(dialogs.MessageTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Information);
        EXPECT_EQ(dialogsShown, 0);
        EXPECT_FALSE(FileExists(pdf));
        return;
    }
    // A print shows no message, opens the dialog exactly once and reports success through
    // Printed's first argument.
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(dialogsShown, 1);
    ASSERT_TRUE(printed.wait(kLoadMilliseconds));
    EXPECT_TRUE(printed.first().first().toBool());
    // The whole page, far beyond the part on screen, as text.
    EXPECT_GE(PdfPages(pdf), 4);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Lantern log"), std::string::npos);
    EXPECT_NE(text.find("Last entry"), std::string::npos);
}

// Builds a page long enough to need several sheets. The comment goes first, and the text that is
// searched for sits at both ends.
std::string LongPage(const std::string& comment) {
    std::string page = "<html><body>" + comment + "\n<h1>Lantern log</h1>\n";
    for (int i = 0; i < 150; ++i)
        page += "<p>Wind from the west, lamp lit at dusk.</p>\n";
    return page + "<p>Last entry</p></body></html>\n";
}

// The marker sits in an HTML comment, in mixed case. With this page, the cases expect the print
// button to refuse while the Print1 menu command still prints.
const std::string kNoPrintPage = LongPage("<!-- nOpRiNt -->");
// The message text exactly as the dialogs record it, with a carriage return between its two
// sentences.
const char kDisabled[] = "Printing has been disabled.\rFor more information contact your supplier.";
const char kNotThisPage[] = "Printing not allowed for this Page.";

// The six cases: the comment marker refused by the button, the same page printed from the menu,
// the word only in running text printed, the marker in an enciphered page refused, and Printing=0
// in the settings refusing both the button and the menu with the other message.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerPrint,
    testing::Values(PrintCase{"NoPrintCommentRefusedByTheButton", "", kNoPrintPage,
                              "ExplorerButton6", kNotThisPage},
                    PrintCase{"NoPrintCommentPrintedFromTheMenu", "", kNoPrintPage, "Print1", ""},
                    PrintCase{"NoPrintInRunningTextOnly", "", LongPage("<p>NOPRINT</p>"),
                              "ExplorerButton6", ""},
                    PrintCase{"EncipheredNoPrintComment", "",
                              test::EncipheredPage({"<html><body>", "<!--NOPRINT-->",
                                                    "<p>x</p></body></html>"}),
                              "ExplorerButton6", kNotThisPage},
                    PrintCase{"DisabledForTheButton", "[Security]\r\nPrinting=0\r\n", LongPage(""),
                              "ExplorerButton6", kDisabled},
                    PrintCase{"DisabledForTheMenu", "[Security]\r\nPrinting=0\r\n", LongPage(""),
                              "Print1", kDisabled}));

// A file from the print dialog is the same PDF that --export-pdf writes, not pictures of the
// pages; cancelled while it is written, nothing is written.
// The print dialog names the file it suggests after the document (it adds the folder and
// drops the last extension).
TEST(ViewerPrint, SuggestsAFileNamedAfterThePage) {
    // The second page has no title, which shows what the dialog gets when there is nothing to name
    // the file after.
    test::ScratchDir dir;
    const std::string book =
        test::MakeEbook(dir, "Book",
                        {{"index.html", "<title>Keeper's Log 1.2 / Winter</title><p>x</p>"},
                         {"untitled.html", "<p>y</p>"}});
    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    ASSERT_TRUE(WaitForLoad(form));
    // "none" tells a dialog that was never opened apart from one that got an empty name.
    QString suggested = "none";
    // Returning false answers as if the reader pressed Cancel, so nothing is printed.
    form.SetPrintDialog([&](QPrinter& printer) {
        suggested = printer.docName();
        return false;
    });
    Trigger(form, "Print1");
    // The title's "/" cannot stand in a file name and becomes "-". ".pdf" is added, and the ".2"
    // of the title stays.
    EXPECT_EQ(suggested.toStdString(), "Keeper's Log 1.2 - Winter.pdf");
    // The book's pages are addressed under TempDirectory(), so this loads the book's untitled
    // page.
    form.LoadPageFile(TempDirectory() + "untitled.html");
    ASSERT_TRUE(WaitForLoad(form));
    Trigger(form, "Print1");
    // The earlier suggestion is not kept: a page without a title gets an empty name.
    EXPECT_EQ(suggested.toStdString(), "");
}

TEST(ViewerPrint, ToAFileWritesWhatTheExportWrites) {
    test::ScratchDir dir;
    const std::string book = test::MakeEbook(dir, "Book", {{"index.html", LongPage("")}});
    ::mkdir((dir / "tmp").c_str(), 0700);
    QProcess exporting;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", QString::fromStdString(dir / "tmp"));
    exporting.setProcessEnvironment(environment);
    // The book runs as its own process with --export-pdf, at the same time as the window below
    // loads and prints the same page.
    exporting.start(QString::fromStdString(book),
                    {"--export-pdf", QString::fromStdString(dir / "exported.pdf")});

    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    ASSERT_TRUE(WaitForLoad(form));
    // The dialog sets no resolution, so the printer keeps its default. Each call to printTo
    // replaces the dialog and then asks for the print.
    const auto printTo = [&](const std::string& pdf) {
        form.SetPrintDialog([&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return true;
        });
        Trigger(form, "Print1");
    };
    QSignalSpy printed(&form, &ViewerWindow::Printed);
    printTo(dir / "printed.pdf");
    ASSERT_TRUE(printed.wait(kLoadMilliseconds));
    EXPECT_TRUE(printed.first().first().toBool());
    // It may have ended already.
    exporting.waitForFinished(kLoadMilliseconds);
    // The export must have ended normally with code 0 before its file can be compared.
    ASSERT_EQ(exporting.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(exporting.exitCode(), 0);

    // Text and sheet count must match exactly, and the sizes must agree within a quarter. For
    // example, 100 000 bytes against 90 000 gives a ratio of 1.11, which passes.
    EXPECT_EQ(PdfText(dir / "printed.pdf"), PdfText(dir / "exported.pdf"));
    EXPECT_EQ(PdfPages(dir / "printed.pdf"), PdfPages(dir / "exported.pdf"));
    const double ratio = double(ReadFileBytes(dir / "printed.pdf").size()) /
                         double(ReadFileBytes(dir / "exported.pdf").size());
    EXPECT_GT(ratio, 0.8);
    EXPECT_LT(ratio, 1.25);

    // The second print is cancelled through the progress dialog that is shown while the file is
    // written; Printed then reports false and no file remains.
    printTo(dir / "cancelled.pdf");
    auto* progress = form.findChild<QProgressDialog*>();
    ASSERT_NE(progress, nullptr);
    progress->cancel();
    ASSERT_TRUE(printed.wait(kLoadMilliseconds));
    EXPECT_FALSE(printed.last().first().toBool());
    EXPECT_FALSE(FileExists(dir / "cancelled.pdf"));
}

// A printer gets pictures of the sheets at the resolution asked, all or none.
TEST(ViewerPrint, APrinterGetsEverySheetAsAPictureOrNothing) {
    test::ScratchDir dir;
    // HighResolution gives the printer its high native resolution, against which the 150 dots per
    // inch asked below is checked.
    QPrinter source(QPrinter::HighResolution);
    source.setOutputFormat(QPrinter::PdfFormat);
    source.setOutputFileName(QString::fromStdString(dir / "source.pdf"));
    {
        QPainter painter(&source);
        painter.drawText(200, 200, "First sheet");
        source.newPage();
        painter.drawText(200, 200, "Second sheet");
    }
    const QByteArray pdf = QByteArray::fromStdString(ReadFileBytes(dir / "source.pdf"));

    // One run of PrintPdfSheets, with the progress step at which the callback answers stop and the
    // result expected.
    struct Run {
        int stopAt; // the step that answers stop; -1: none
        bool printed;
    };
    // The first run is never stopped. The second answers stop at step 1, part way through, and
    // must leave nothing behind.
    for (const Run run : {Run{-1, true}, Run{1, false}}) {
        // The names become sheets-1.pdf and sheets1.pdf, so the two runs never write the same
        // file.
        const std::string out = dir / ("sheets" + std::to_string(run.stopAt) + ".pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(out));
        std::vector<int> steps;
        // The callback gets the step done and the total. With this two-sheet source the total is
        // always 4 and the steps run from 0 to 3; returning false asks the print to stop.
        const bool printed = PrintPdfSheets(pdf, printer, 150, [&](int done, int total) {
            steps.push_back(done);
            EXPECT_EQ(total, 4);
            return done != run.stopAt;
        });
        EXPECT_EQ(printed, run.printed) << run.stopAt;
        // All or none: a stopped print leaves no output file.
        EXPECT_EQ(FileExists(out), run.printed) << run.stopAt;
        if (!run.printed)
            continue;
        EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3}));
        // One picture a sheet, A4 at 150 dots per inch, not at the printer's 1200.
        const std::string images = ToolOutput("pdfimages", {"-list", QString::fromStdString(out)});
        // pdfimages -list writes two heading lines and then one line per image, so 2 + 2 lines
        // means exactly two pictures.
        EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2 + 2) << images;
        // A4 is 8.27 by 11.69 inches; at 150 dots per inch that is 1240.5 by 1753.5, shown as 1240
        // by 1754 pixels.
        EXPECT_NE(images.find(" 1240  1754 "), std::string::npos) << images;
        EXPECT_EQ(PdfPages(out), 2);
    }

    // With no resolutions listed the answer is 300. One resolution is taken as it is. From 300,
    // 1200 and 600 the answer is 600, not the highest.
    EXPECT_EQ(PrintDotsPerInch({}), 300);
    EXPECT_EQ(PrintDotsPerInch({150}), 150);
    EXPECT_EQ(PrintDotsPerInch({300, 1200, 600}), 600);
}

// A link written from the book's root ("/chapters/...") shows the page under the folder the
// book is served from; the print test reads that page.
TEST(ViewerPrint, ReadsThePageALinkFromTheRootShows) {
    test::ScratchDir dir;
    const std::string book = test::MakeEbook(
        dir, "Book", {{"index.html", "<p>x</p>"}, {"chapters/log.html", kNoPrintPage}});
    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    ASSERT_TRUE(WaitForLoad(form));
    PageView(form)->setUrl(QUrl("book://book/chapters/log.html"));
    ASSERT_TRUE(WaitForLoad(form));
    // The address from the root maps to the book's folder under TempDirectory().
    EXPECT_EQ(form.CurrentDocument(), TempDirectory() + "chapters/log.html");
    // The print button finds kNoPrintPage's marker only if it reads the page that the link showed.
    Click(form, "ExplorerButton6");
    ASSERT_TRUE(WaitUntil([&] { return !dialogs.messages.empty(); }));
    EXPECT_EQ(dialogs.MessageTexts(), std::vector<std::string>{kNotThisPage});
}

// The whole view prints: a page that forbids printing does not print as a frame of a frameset
// that does not.
TEST(ViewerPrint, AFramesetIsRefusedWhenOneOfItsFramesIs) {
    test::ScratchDir dir;
    const std::string book =
        test::MakeEbook(dir, "Book",
                        {{"index.html", "<frameset cols='30%,*'><frame src='menu.html'>"
                                        "<frame src='notes/private.html'></frameset>"},
                         {"menu.html", "<p>Contents</p>"},
                         {"notes/private.html", kNoPrintPage}});
    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    ASSERT_TRUE(WaitForLoad(form));
    // The check waits until the second frame has text. Before that, the frame's marker could not
    // be seen and the test would prove nothing; the script gives "0" while the frames are not
    // there yet.
    ASSERT_TRUE(WaitUntil([&] {
        return RunJavaScript(form, "frames.length && frames[1].document.body ? "
                                   "frames[1].document.body.innerText.length : 0") != "0";
    }));
    int dialogsShown = 0;
    // Even if the dialog opened, returning false would print nothing; the counter shows whether it
    // was reached.
    form.SetPrintDialog([&](QPrinter&) {
        ++dialogsShown;
        return false;
    });
    Click(form, "ExplorerButton6");
    ASSERT_TRUE(WaitUntil([&] { return !dialogs.messages.empty() || dialogsShown > 0; }));
    EXPECT_EQ(dialogs.MessageTexts(), std::vector<std::string>{kNotThisPage});
    EXPECT_EQ(dialogsShown, 0);
}

// One step of the reader: a file chosen in the open dialog (nothing: cancelled), Home, or
// files dropped on the page display or the window's panel.
struct Step {
    // Open uses the replaced open dialog, Home clicks ExplorerButton4, and the drops go either to
    // the page display or to the parent of Panel1.
    enum Kind { Open, Home, DropOnPage, DropOnPanel } kind;
    // std::nullopt stands for a cancelled open dialog.
    std::optional<std::string> file = std::nullopt; // Open; relative to the outside folder
    std::vector<std::string> files = {};            // drops
};

struct FileCase {
    const char* name;
    std::vector<Step> steps;
    // Relative to the outside folder, or "start" for the book's start page.
    std::string shown;
    // The file that CurrentFile must report after all steps, in the same terms as `shown`.
    std::string currentFile;
    // The file that HomeFile must report, in the same terms as `shown`.
    std::string homeFile;
    // A file whose folder RootDir must report; "start" means the root as it was after the book
    // loaded.
    std::string rootDir;
    // document.contentType of the page on display at the end.
    std::string shownType;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewerFiles : public testing::TestWithParam<FileCase> {};

// Drops reach the window and the page display as a desktop's file manager sends them.
void DropFiles(QWidget* target, const std::vector<std::string>& files) {
    // The files go as local file URLs in the mime data, as a file manager's drag carries them.
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& file : files)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file)));
    data.setUrls(urls);
    // The drag and the drop both land in the middle of the target.
    const QPointF at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // The drop is sent only after the target accepted the drag; on failure the assertion returns
    // from this function without dropping.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

TEST_P(ViewerFiles, FollowTheCurrentAndHomeFiles) {
    const FileCase& c = GetParam();
    test::ScratchDir dir;
    const std::string book = test::MakeEbook(
        dir, "Book", {{"index.html", "<p>Start page</p>"}, {"notes.html", "<p>Notes</p>"}});
    // Files outside the book, reached by open and drop. Both pictures hold the same GIF bytes, so
    // any difference between them comes from the extension alone.
    dir.Write("outside/other.html", "<p>Other page</p>");
    dir.Write("outside/third.html", "<p>Third page</p>");
    dir.Write("outside/pictures/sea.jpeg", test::TinyGif());
    dir.Write("outside/pictures/sea.bmp", test::TinyGif());
    // Maps a case's name to a full path; "start" is the book's start page.
    const auto outside = [&](const std::string& name) {
        return name == "start" ? TempDirectory() + "index.html" : dir / ("outside/" + name);
    };
    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    ASSERT_TRUE(WaitForLoad(form));
    // Kept so that cases expecting "start" can check that the root did not change.
    const std::string startRoot = form.RootDir();

    for (const Step& step : c.steps) {
        // A new spy for each step, made before the step, so only that step's load is seen.
        QSignalSpy loaded(PageView(form), &QWebEngineView::loadFinished);
        switch (step.kind) {
        case Step::Open:
            // The replaced open dialog answers with the step's file, or with nothing when the step
            // is cancelled.
            form.SetOpenDialog([&]() -> std::optional<std::string> {
                if (!step.file)
                    return std::nullopt;
                return outside(*step.file);
            });
            Trigger(form, "Open1");
            break;
        case Step::Home:
            Click(form, "ExplorerButton4");
            break;
        case Step::DropOnPage:
        case Step::DropOnPanel: {
            std::vector<std::string> files;
            for (const std::string& file : step.files)
                files.push_back(outside(file));
            // The page display is the view's focus proxy; when there is none, the drop goes to the
            // view itself.
            QWidget* display = PageView(form)->focusProxy();
            DropFiles(step.kind == Step::DropOnPanel
                          ? form.findChild<QWidget*>("Panel1")->parentWidget()
                      : display ? display
                                : PageView(form),
                      files);
            break;
        }
        }
        // Home and every step whose first file exists show something.
        const std::optional<std::string> first =
            step.kind == Step::Open
                ? step.file
                : (step.files.empty() ? std::nullopt : std::optional(step.files.front()));
        // A missing first file loads nothing, so waiting for a load then would only run into the
        // time limit.
        if (step.kind == Step::Home || (first && FileExists(outside(*first)))) {
            ASSERT_TRUE(loaded.wait(kLoadMilliseconds));
        }
    }
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(form.CurrentFile(), outside(c.currentFile));
    EXPECT_EQ(form.HomeFile(), outside(c.homeFile));
    // "start" means the root is unchanged; otherwise it must be the folder of the named file.
    EXPECT_EQ(form.RootDir(), c.rootDir == "start" ? startRoot : FolderOf(outside(c.rootDir)));
    EXPECT_EQ(form.CurrentDocument(), outside(c.shown));
    EXPECT_EQ(RunJavaScript(form, "document.contentType"), c.shownType);
}

// For example, AMissingDroppedFileEndsTheDrop shows other.html, then takes missing.html as the
// current file and never reaches third.html; the home stays the start page. The JPEG is expected
// inside an HTML page, while the BMP shows as image/bmp itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerFiles,
    testing::Values(
        FileCase{"OpenThenHomeShowsTheOpenedFile",
                 {{Step::Open, "other.html"}, {Step::DropOnPage, {}, {"third.html"}}, {Step::Home}},
                 "other.html",
                 "other.html",
                 "other.html",
                 "other.html",
                 "text/html"},
        FileCase{"DropThenHomeShowsTheEarlierHome",
                 {{Step::DropOnPage, {}, {"other.html"}}, {Step::Home}},
                 "start",
                 "start",
                 "start",
                 "start",
                 "text/html"},
        FileCase{"CancelledOpenChangesNothing",
                 {{Step::Open, std::nullopt}},
                 "start",
                 "start",
                 "start",
                 "start",
                 "text/html"},
        FileCase{"DroppedFilesShowOneAfterTheOther",
                 {{Step::DropOnPage, {}, {"other.html", "third.html"}}},
                 "third.html",
                 "third.html",
                 "start",
                 "start",
                 "text/html"},
        FileCase{"AMissingDroppedFileEndsTheDrop",
                 {{Step::DropOnPanel, {}, {"other.html", "missing.html", "third.html"}}},
                 "other.html",
                 "missing.html",
                 "start",
                 "start",
                 "text/html"},
        FileCase{"AMissingChosenFileShowsNothing",
                 {{Step::Open, "missing.html"}},
                 "start",
                 "missing.html",
                 "missing.html",
                 "start",
                 "text/html"},
        FileCase{"JpegGoesToTheImageLoad",
                 {{Step::Open, "pictures/sea.jpeg"}},
                 "pictures/sea.jpeg",
                 "pictures/sea.jpeg",
                 "pictures/sea.jpeg",
                 "pictures/sea.jpeg",
                 "text/html"},
        FileCase{"BmpGoesToThePageLoad",
                 {{Step::Open, "pictures/sea.bmp"}},
                 "pictures/sea.bmp",
                 "pictures/sea.bmp",
                 "pictures/sea.bmp",
                 "pictures/sea.bmp",
                 "image/bmp"}));

// Pages without a background of their own keep the window's silver, however they came into view.
TEST(ViewerFiles, PagesKeepTheDefaultBackground) {
    test::ScratchDir dir;
    const std::string book = test::MakeEbook(
        dir, "Book", {{"index.html", "<p>Start page</p>"}, {"white.html", "<body bgcolor=white>"}});
    dir.Write("outside/other.html", "<p>Other page</p>");
    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    // The window is shown and exposed because the view's picture is grabbed from the screen.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    ASSERT_TRUE(WaitForLoad(form));
    const std::string silver = "#c0c0c0";
    // A corner far from any text; the picture of the view follows the page a moment later, on
    // a busy machine several seconds later.
    const auto background = [&](const std::string& expected) {
        std::string corner;
        WaitUntil(
            [&] {
                const QImage shown = PageView(form)->grab().toImage();
                corner =
                    shown.pixelColor(shown.width() - 20, shown.height() - 20).name().toStdString();
                return corner == expected;
            },
            kLoadMilliseconds);
        return corner;
    };
    EXPECT_EQ(background(silver), silver);
    // Runs one step, waits for the load it causes, then reads the background.
    const auto afterLoad = [&](const std::function<void()>& step, const std::string& expected) {
        QSignalSpy loaded(PageView(form), &QWebEngineView::loadFinished);
        step();
        // A step that turns the event loop (a drop, a dialog) may see its page loaded already.
        EXPECT_TRUE(!loaded.isEmpty() || loaded.wait(kLoadMilliseconds));
        return background(expected);
    };

    // The page's own background is its own.
    const std::string white = "#ffffff";
    // white.html sets its own white background, which each of the following steps must clear
    // again.
    const auto loadWhite = [&] {
        form.LoadPageFile(TempDirectory() + "white.html");
    };
    // White pages alternate with opening, Home and dropping, so each of the three ways is shown to
    // bring the silver back after a white page.
    EXPECT_EQ(afterLoad(loadWhite, white), white);
    form.SetOpenDialog([&] { return std::optional(dir / "outside/other.html"); });
    EXPECT_EQ(afterLoad([&] { Trigger(form, "Open1"); }, silver), silver);
    EXPECT_EQ(afterLoad(loadWhite, white), white);
    EXPECT_EQ(afterLoad([&] { Click(form, "ExplorerButton4"); }, silver), silver);
    EXPECT_EQ(afterLoad(loadWhite, white), white);
    EXPECT_EQ(afterLoad([&] { DropFiles(PageView(form), {dir / "outside/other.html"}); }, silver),
              silver);
}

struct FormCase {
    const char* name;
    test::BookFiles book;
    // The elements the reader clicks with the mouse, one after the other ("; " between them).
    QString submit;
    // What reaches the desktop; empty: nothing, refused.
    std::string sent;
    // `submit` is a script of the page's own that sends the form, with no reader's click.
    bool byScript = false;
};

void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewerForms : public testing::TestWithParam<FormCase> {};

// Forms must reach the desktop as addresses through RecordingDesktop, while the page itself stays
// where it is.
TEST_P(ViewerForms, LeaveThroughTheDesktopAndNotThroughThePage) {
    const FormCase& c = GetParam();
    test::ScratchDir dir;
    const std::string book = test::MakeEbook(dir, "Book", c.book);
    test::ScriptedDialogs dialogs;
    RecordingDesktop desktop;
    // The last setting hands the window the recording desktop, which keeps every address it is
    // asked to open.
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr, nullptr, true, &desktop});
    ASSERT_TRUE(WaitForLoad(form));
    // Every document on display now carries a mark; one that loads anew has none.
    const QString markedDocuments =
        "(function marked(w, mark) {"
        "  if (mark) w.paginorMark = true;"
        "  var all = w.paginorMark === true && w.document.readyState === 'complete';"
        "  for (var i = 0; i < w.frames.length; ++i) all = marked(w.frames[i], mark) && all;"
        "  return all; })";
    // Frames finish after the page.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return RunJavaScript(form, markedDocuments + "(window, true)") == "true"; },
        kLoadMilliseconds));
    // Standard error is captured before the form is sent, so the message about a refused address
    // can be searched for.
    testing::internal::CaptureStderr();
    // A script run this way carries no click of the reader's. Otherwise real mouse clicks are
    // made, which need a shown window.
    if (c.byScript) {
        RunJavaScript(form, c.submit);
    } else {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        for (const QString& element : c.submit.split("; "))
            test::ClickElement(form, element);
    }

    if (c.sent.empty()) {
        // A refusal gives nothing to wait for, so the test waits a fixed time before it checks
        // that nothing was opened.
        QTest::qWait(1500);
        EXPECT_TRUE(desktop.opened.empty());
        EXPECT_NE(testing::internal::GetCapturedStderr().find(
                      "Not opened without a click or key of the reader's: "
                      "http://example.org/guest\n"),
                  std::string::npos);
    } else {
        // After the first address, 300 more milliseconds let a second one show up, so exactly one
        // is required. The call to GetCapturedStderr then ends the capture.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.opened.empty(); }, kLoadMilliseconds));
        QTest::qWait(300);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(desktop.opened, std::vector<std::string>{c.sent});
    }
    // Every document still carries its mark, so no submission loaded a new page in the view.
    EXPECT_EQ(RunJavaScript(form, markedDocuments + "(window, false)"), "true");
    EXPECT_EQ(form.CurrentDocument(), TempDirectory() + "index.html");
    EXPECT_TRUE(dialogs.messages.empty());
}

// A form with the given action and method, the controls, and a submit button with id go, which
// kSubmit finds.
std::string FormPage(const std::string& action, const std::string& method,
                     const std::string& controls) {
    return "<html><body><form action='" + action + "' method='" + method + "'>" + controls +
           "<input type=submit id=go></form></body></html>";
}

// Two text fields, a=1 and b=2, as used by most of the cases.
const char kTwoResults[] = "<input name=a value=1><input name=b value=2>";
const QString kSubmit = "document.getElementById('go')";

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerForms,
    testing::Values(
        FormCase{"MailInCapitals",
                 {{"index.html", FormPage("MAILTO:keeper@example.org", "post", kTwoResults)}},
                 kSubmit,
                 // The desktop gets the address as an URL: the scheme in small letters, the
                 // spaces between the results as %20.
                 "mailto:keeper@example.org?Subject=Mailed+Form&Body=a=1%20b=2"},
        FormCase{"WebWithOneResult",
                 {{"index.html", FormPage("http://example.org/Guest", "get",
                                          "<input name=a "
                                          "value=1>")}},
                 kSubmit,
                 "http://example.org/Guest?a=1&"},
        FormCase{"WebWithTwoResults",
                 {{"index.html", FormPage("http://example.org/guest", "get", kTwoResults)}},
                 kSubmit,
                 "http://example.org/guest?a=1&b=2"},
        FormCase{"PostGoesAsGetDoes",
                 {{"index.html", FormPage("http://example.org/guest", "POST", kTwoResults)}},
                 kSubmit,
                 "http://example.org/guest?a=1&b=2"},
        FormCase{"WebWithoutResults",
                 {{"index.html", FormPage("http://example.org/guest", "get", "")}},
                 kSubmit,
                 "http://example.org/guest?"},
        FormCase{
            "FormInAFrame",
            {{"index.html", "<frameset cols='30%,*'><frame src='left.html'>"
                            "<frame src='chapters/Form.html'></frameset>"},
             {"left.html", "<p>Contents</p>"},
             {"chapters/form.html", FormPage("mailto:keeper@example.org", "get", kTwoResults)}},
            "window.frames[1].document.getElementById('go')",
            "mailto:keeper@example.org?Subject=Mailed+Form&Body=a=1%20b=2"},
        FormCase{
            "ControlsAsABrowserSendsThem",
            {{"index.html", FormPage("http://example.org/guest", "post",
                                     "<input name=who value='Ann &amp; Bob'>"
                                     "<input type=checkbox name=news value=yes>"
                                     "<input type=checkbox name=tea checked>"
                                     "<input type=radio name=size value=s>"
                                     "<input type=radio name=size value=l checked>"
                                     "<select name=ch multiple><option value=1 selected>One"
                                     "<option value=2>Two<option value=3 selected>Three</select>"
                                     "<textarea name=words>two\nlines</textarea>"
                                     "<input name=off value=x disabled>"
                                     "<input type=hidden name=h value='=#%'>"
                                     "<input type=submit name=other value=Other>"
                                     "<button name=send value='Send it' id=send>Send</button>")}},
            "document.getElementById('send')",
            "http://example.org/guest?who=Ann%20%26%20Bob&tea=on&size=l&ch=1&ch=3"
            "&words=two%0D%0Alines&h=%3D%23%25&send=Send%20it"},
        // form.submit() fires no submit event: the page refuses the navigation instead. Called
        // as the reader clicks, it sends the form; on its own, it is refused.
        FormCase{"SentByThePagesScriptAsTheReaderClicks",
                 {{"index.html", "<form action='http://example.org/guest?old=1#top'>" +
                                     std::string(kTwoResults) +
                                     "<input type=button id=send value=Send "
                                     "onclick='this.form.submit()'></form>"}},
                 "document.getElementById('send')",
                 "http://example.org/guest?old=1#top?a=1&b=2"},
        FormCase{"PostSentByThePagesScript",
                 {{"index.html", FormPage("http://example.org/guest", "post", kTwoResults)}},
                 "document.forms[0].submit()",
                 "",
                 true},
        // Chromium hands a mail address on only after a reader's click.
        FormCase{"MailSentByThePagesScript",
                 {{"index.html", "<form action='mailto:keeper@example.org' method=post>" +
                                     std::string(kTwoResults) +
                                     "<input type=button id=send value=Send "
                                     "onclick='this.form.submit()'></form>"}},
                 "document.getElementById('send')",
                 "mailto:keeper@example.org?Subject=Mailed+Form&Body=a=1%20b=2"},
        FormCase{"WindowOpenedByThePagesScript",
                 {{"index.html", FormPage("http://example.org/guest", "get", kTwoResults)}},
                 "window.open('http://example.org/guest?k=' + document.body.innerText)",
                 "",
                 true},
        FormCase{"HeldBackByThePage",
                 {{"index.html", "<form action='http://example.org/no' onsubmit='return false'>"
                                 "<input name=a value=1><input type=submit id=no></form>" +
                                     FormPage("http://example.org/yes", "get", kTwoResults)}},
                 "document.getElementById('no'); " + kSubmit,
                 "http://example.org/yes?a=1&b=2"}));

// One row of the about table: the settings, the menu command and the whole message expected.
struct AboutCase {
    const char* name;
    std::string config;
    const char* command;
    std::string shown;
};

void PrintTo(const AboutCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewerAbout : public testing::TestWithParam<AboutCase> {};

TEST_P(ViewerAbout, ShowsTheHeadingAndTheAuthorsContact) {
    const AboutCase& c = GetParam();
    test::ScratchDir dir;
    const std::string book =
        test::MakeEbook(dir, "Book", {{"index.html", "<p>x</p>"}, {"PAGSET.CFG", c.config}});
    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    // The about box is asked for without waiting for the page; it reads only the settings.
    Trigger(form, c.command);
    ASSERT_EQ(dialogs.MessageTexts(), std::vector<std::string>{c.shown});
    EXPECT_EQ(dialogs.messages[0].kind, MessageKind::Information);
}

// The contact is stored enciphered with EncipherLine, and the about box shows it deciphered after
// the heading and two carriage returns.
const std::string kContact =
    "[Security]\r\nCompileremail=" + EncipherLine("Ann Keeper, keeper@example.org") + "\r\n";

// ReducedMenu hides the menu with Visible=0 and reaches the box through About2. Without a contact,
// the message ends with the two carriage returns.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerAbout,
    testing::Values(AboutCase{"FullMenu", kContact, "About1",
                              "Paginor e-book viewer 2.12\r\rAnn Keeper, keeper@example.org"},
                    AboutCase{"ReducedMenu", kContact + "[Menu]\r\nVisible=0\r\n", "About2",
                              "Paginor e-book viewer 2.12\r\rAnn Keeper, keeper@example.org"},
                    AboutCase{"NoContact", "", "About1", "Paginor e-book viewer 2.12\r\r"}));

struct SelectionCase {
    const char* name;
    std::string config;
    bool byKeys; // Ctrl+A and Ctrl+C in a field of the page, else the menu commands on the page
    std::string copied; // empty: the clipboard keeps what it had
};

void PrintTo(const SelectionCase& c, std::ostream* os) {
    *os << c.name;
}

class ViewerSelection : public testing::TestWithParam<SelectionCase> {};

TEST_P(ViewerSelection, CopiesOnlyWhenTheBookAllowsIt) {
    const SelectionCase& c = GetParam();
    test::ScratchDir dir;
    const std::string book =
        test::MakeEbook(dir, "Book",
                        {{"index.html", "<p>Lantern words</p><input id=field value='Field words'>"},
                         {"PAGSET.CFG", c.config}});
    test::ScriptedDialogs dialogs;
    ViewerWindow form(dialogs, {book, std::nullopt, nullptr});
    form.show();
    ASSERT_TRUE(WaitForLoad(form));
    // A known text is put on the clipboard first, so an unchanged clipboard can be told apart from
    // an empty copy.
    QGuiApplication::clipboard()->setText("before");

    // For the keys, the page display gets focus and the script focuses the field, so Ctrl+A
    // selects only the field's text.
    if (c.byKeys) {
        QWidget* display = PageView(form)->focusProxy();
        display->setFocus();
        RunJavaScript(form, "document.getElementById('field').focus()");
        QTest::keyClick(display, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(display, Qt::Key_C, Qt::ControlModifier);
    } else {
        Trigger(form, "SelectAll1");
        Trigger(form, "CopytoClipboard1");
    }
    // A refused copy leaves the clipboard as it was and the field with nothing selected, so Ctrl+A
    // is blocked too.
    if (c.copied.empty()) {
        QTest::qWait(500);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "before");
        EXPECT_EQ(RunJavaScript(form, "var f = document.getElementById('field');"
                                      "String(f.selectionEnd - f.selectionStart)"),
                  "0");
    } else {
        // Waits for the clipboard to change, then compares the text with surrounding white space
        // trimmed.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QGuiApplication::clipboard()->text() != "before"; }, kLoadMilliseconds));
        EXPECT_EQ(QGuiApplication::clipboard()->text().trimmed().toStdString(), c.copied);
    }
}

// The menu commands select and copy the whole page, heading text and field text together. The keys
// in the field copy only the field. Select=0 or the reduced menu blocks the keys.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerSelection,
    testing::Values(SelectionCase{"Commands", "", false, "Lantern words\n\nField words"},
                    SelectionCase{"Keys", "", true, "Field words"},
                    SelectionCase{"KeysWhenNotAllowed", "[Security]\r\nSelect=0\r\n", true, ""},
                    // Chromium's own keys are the menu's keys too.
                    SelectionCase{"KeysWithTheReducedMenu", "[Menu]\r\nVisible=0\r\n", true, ""}));

} // namespace
} // namespace paginor
