#include "find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>

namespace paginor {

namespace {

QToolButton* BarButton(const char* name, const QString& text, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

FindBar::FindBar(QWebEnginePage* page, QWidget* parent)
    : QWidget(parent), page_(page), text_(new QLineEdit(this)),
      previousButton_(BarButton("FindPrevious", "\u25b2", "Previous match (Shift+F3)", this)),
      nextButton_(BarButton("FindNext", "\u25bc", "Next match (F3)", this)),
      count_(new QLabel(this)),
      searchWindowButton_(BarButton("FindBarSearchWindow", "Search pages\u2026",
                                    "Find in the pages of the book's folder, one after another",
                                    this)),
      closeButton_(BarButton("FindBarClose", "\u2715", "Close (Escape)", this)) {
    setObjectName("FindBar");
    text_->setObjectName("FindText");
    text_->setPlaceholderText("Find in page");
    text_->setClearButtonEnabled(true);
    count_->setObjectName("FindCount");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(new QLabel("Find:", this));
    layout->addWidget(text_, 1);
    layout->addWidget(previousButton_);
    layout->addWidget(nextButton_);
    layout->addWidget(count_);
    layout->addStretch(0);
    layout->addWidget(searchWindowButton_);
    layout->addWidget(closeButton_);
    text_->installEventFilter(this);
    connect(text_, &QLineEdit::textChanged, this, [this](const QString& text) { FindText(text); });
    connect(previousButton_, &QToolButton::clicked, this, &FindBar::FindPrevious);
    connect(nextButton_, &QToolButton::clicked, this, &FindBar::FindNext);
    connect(closeButton_, &QToolButton::clicked, this, &FindBar::Close);
    connect(searchWindowButton_, &QToolButton::clicked, this, &FindBar::SearchWindowWanted);
    hide();
}

void FindBar::Open() {
    show();
    text_->setFocus();
    text_->selectAll();
}

void FindBar::Close() {
    hide();
    page_->findText(QString());
    if (parentWidget())
        parentWidget()->setFocus();
}

void FindBar::FindNext() {
    if (!isVisible() || text_->text().isEmpty())
        Open();
    Find(false);
}

void FindBar::FindPrevious() {
    if (!isVisible() || text_->text().isEmpty())
        Open();
    Find(true);
}

void FindBar::FindText(const QString& text) {
    if (text_->text() != text)
        text_->setText(text); // finds through textChanged
    else
        Find(false);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Find(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            Close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::Find(bool backward) {
    const QString text = text_->text();
    if (text.isEmpty()) {
        page_->findText(QString());
        count_->clear();
        text_->setStyleSheet(QString());
        return;
    }
    // The answer may come after the bar is gone.
    page_->findText(text, backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags(),
                    [self = QPointer<FindBar>(this)](const QWebEngineFindTextResult& result) {
                        if (self)
                            self->ShowCount(result);
                    });
}

void FindBar::ShowCount(const QWebEngineFindTextResult& result) {
    if (result.numberOfMatches() == 0) {
        count_->setText("Not found");
        text_->setStyleSheet("QLineEdit { background: #f8d7da; }");
        return;
    }
    text_->setStyleSheet(QString());
    count_->setText(QString("%1 of %2").arg(result.activeMatch()).arg(result.numberOfMatches()));
}

} // namespace paginor
