/*
 * Builds the window shown after a compile: a selectable summary, a four-column list of the
 * report's problems, and buttons to start the e-book, copy the report and close. The constructor
 * fills everything once from the window's own copy of the report, and OpenBook and CopyReport
 * later read that copy, so the caller's report need not outlive the window. Paths inside the
 * compile folder are shortened in the list, and the full path stays in the tool tip.
 */
#include "compile_report_window.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace paginor {

namespace {

// Strips the compile folder from the front of a path. A '/' is added to the folder first, so that
// folder "/a/b" does not also match "/a/bc/x.htm". With folder "/a/b" and file "/a/b/pages/x.htm"
// the result is "pages/x.htm". An empty folder, the root "/" alone (size 1 after the slash) and
// any file outside the folder all leave the path whole.
QString Shown(const std::string& file, const std::string& compileFolder) {
    std::string folder = compileFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    if (folder.size() > 1 && file.compare(0, folder.size(), folder) == 0)
        return QString::fromStdString(file.substr(folder.size()));
    return QString::fromStdString(file);
}

} // namespace

CompileReportWindow::CompileReportWindow(const CompileReport& report,
                                         const std::string& compileFolder, Starter startBook,
                                         QWidget* parent)
    : QDialog(parent), report_(report), startBook_(std::move(startBook)) {
    setObjectName("CompileReportWindow");
    // An empty e-book name keeps the plain title, and the same emptiness disables the Open button
    // below.
    setWindowTitle(report.ebook.empty()
                       ? "Compile Report"
                       : "HTML files compiled - " + QString::fromStdString(report.ebook));

    summary_ = new QLabel(QString::fromStdString(SummaryText(report)).trimmed(), this);
    summary_->setObjectName("ReportSummary");
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    list_ = new QTreeWidget(this);
    list_->setObjectName("ReportList");
    list_->setHeaderLabels({"Kind", "File", "Line", "What is wrong"});
    list_->setRootIsDecorated(false);
    list_->setAlternatingRowColors(true);
    list_->setUniformRowHeights(true);
    for (const Problem& problem : report.problems) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, QString::fromStdString(KindName(problem.kind)));
        item->setText(1, Shown(problem.file, compileFolder));
        item->setToolTip(1, QString::fromStdString(problem.file));
        // A line of 0 or less means the problem has no line, and the Line cell stays blank.
        if (problem.line > 0)
            item->setText(2, QString::number(problem.line));
        item->setText(3, QString::fromStdString(problem.message));
        item->setToolTip(3, QString::fromStdString(problem.message));
    }
    list_->header()->setSectionResizeMode(QHeaderView::Interactive);
    list_->header()->setStretchLastSection(true);
    // Only the first three columns are fitted to their contents, because the last one stretches.
    // The File column is then capped at 320 pixels so that long paths do not push the message out
    // of view.
    for (int column = 0; column < 3; ++column)
        list_->resizeColumnToContents(column);
    list_->setColumnWidth(1, std::min(list_->columnWidth(1), 320));
    // With no problems only the summary shows, and the window takes the smaller of the two sizes
    // set at the end.
    list_->setVisible(!report.problems.empty());

    openButton_ = new QPushButton("Open the E-book", this);
    openButton_->setObjectName("OpenBookButton");
    openButton_->setEnabled(!report.ebook.empty());
    connect(openButton_, &QPushButton::clicked, this, &CompileReportWindow::OpenBook);
    auto* copy = new QPushButton("Copy Report", this);
    copy->setObjectName("CopyReportButton");
    connect(copy, &QPushButton::clicked, this, &CompileReportWindow::CopyReport);
    auto* close = new QPushButton("Close", this);
    close->setObjectName("CloseReportButton");
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(openButton_);
    buttons->addWidget(copy);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    resize(report.problems.empty() ? QSize(520, 160) : QSize(860, 420));
}

void CompileReportWindow::OpenBook() {
    // A failed start is added to the summary instead of being shown in a box, so repeated failures
    // pile up there as further lines.
    if (!startBook_(report_.ebook))
        summary_->setText(summary_->text() + "\n" + "Cannot start " +
                          QString::fromStdString(report_.ebook));
}

void CompileReportWindow::CopyReport() {
    // The clipboard gets ReportText of the window's own copy of the report, not the cells of the
    // list.
    QApplication::clipboard()->setText(QString::fromStdString(ReportText(report_)));
}

} // namespace paginor
