// The list of a compile folder's pages to pick the start page from, narrowed by what the author
// types.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;

namespace paginor {

class StartPagePicker : public QDialog {
    Q_OBJECT
public:
    // `pages` by their paths inside the compile folder, in the order shown; `current` is
    // selected when it is one of them.
    StartPagePicker(const std::vector<std::string>& pages, const std::string& current,
                    QWidget* parent);

    QLineEdit* Filter() const { return filter_; }
    QListWidget* Pages() const { return list_; }
    // The page picked, empty when none is selected.
    std::string Picked() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows only the pages whose paths hold the filter's words, in any letter case.
    void ApplyFilter();

    QLineEdit* filter_ = nullptr;
    QListWidget* list_ = nullptr;
};

} // namespace paginor
