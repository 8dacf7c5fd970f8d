#include "start_page_picker.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace paginor {

StartPagePicker::StartPagePicker(const std::vector<std::string>& pages, const std::string& current,
                                 QWidget* parent)
    : QDialog(parent) {
    setObjectName("StartPagePicker");
    setWindowTitle("Start Page");
    auto* note = new QLabel(pages.empty() ? "The compile folder holds no pages."
                                          : "Pick the page the book opens with:",
                            this);
    filter_ = new QLineEdit(this);
    filter_->setObjectName("StartPageFilter");
    filter_->setPlaceholderText("Type part of a page's path to narrow the list");
    filter_->setClearButtonEnabled(true);
    list_ = new QListWidget(this);
    list_->setObjectName("StartPageList");
    for (const std::string& page : pages) {
        auto* item = new QListWidgetItem(QString::fromStdString(page), list_);
        if (page == current)
            list_->setCurrentItem(item);
    }
    if (!list_->currentItem() && list_->count() > 0)
        list_->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("StartPageOk");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(filter_, &QLineEdit::textChanged, this, &StartPagePicker::ApplyFilter);
    connect(filter_, &QLineEdit::returnPressed, this, &QDialog::accept);
    filter_->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(filter_);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    resize(420, 460);
    filter_->setFocus();
}

bool StartPagePicker::eventFilter(QObject* watched, QEvent* event) {
    // The arrows move through the list while the typing goes on in the filter.
    if (watched == filter_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
            key == Qt::Key_PageDown) {
            QApplication::sendEvent(list_, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::string StartPagePicker::Picked() const {
    const QListWidgetItem* item = list_->currentItem();
    return item && !item->isHidden() ? item->text().toStdString() : std::string();
}

void StartPagePicker::ApplyFilter() {
    const QStringList words = filter_->text().split(' ', Qt::SkipEmptyParts);
    QListWidgetItem* first = nullptr;
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        bool shown = true;
        for (const QString& word : words)
            shown = shown && item->text().contains(word, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && !first)
            first = item;
    }
    if (!list_->currentItem() || list_->currentItem()->isHidden())
        list_->setCurrentItem(first);
}

} // namespace paginor
