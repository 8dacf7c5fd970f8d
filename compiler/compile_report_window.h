// What a compile found and made, shown after it in one window instead of a box for each
// problem: the summary, the problems in a list, and the ways on from there.
#pragma once

#include "compile_report.h"

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace paginor {

class CompileReportWindow : public QDialog {
    Q_OBJECT
public:
    // Starts a program; false when it could not.
    using Starter = std::function<bool(const std::string& program)>;

    // Files inside `compileFolder` are shown by their paths inside it.
    CompileReportWindow(const CompileReport& report, const std::string& compileFolder,
                        Starter startBook, QWidget* parent);

    QTreeWidget* ProblemList() const { return list_; }

    void OpenBook();
    void CopyReport();

private:
    CompileReport report_;
    Starter startBook_;
    QLabel* summary_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QPushButton* openButton_ = nullptr;
};

} // namespace paginor
