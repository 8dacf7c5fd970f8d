#include "book_results.h"

#include "text.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextLayout>

namespace paginor {

namespace {

constexpr int kMargin = 10;
constexpr int kPadding = 7;
constexpr int kGap = 2;
constexpr int kSnippetLines = 2;
const QColor kMarkBackground(255, 229, 128);

// The path below `folder` (which ends in '/'), or nothing when it lies elsewhere.
std::optional<std::string> Below(const std::string& path, const std::string& folder) {
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
        return std::nullopt;
    return path.substr(folder.size());
}

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

QFont TitleFont(const QFont& base) {
    QFont font = base;
    font.setBold(true);
    font.setPointSizeF(base.pointSizeF() * 1.1);
    return font;
}

QFont LocationFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.9);
    return font;
}

// Where a UTF-8 text's byte offset falls in its UTF-16 form.
int Utf16Offset(const std::string& text, size_t byte) {
    return static_cast<int>(QString::fromUtf8(text.data(), static_cast<qsizetype>(byte)).size());
}

} // namespace

BookResults::BookResults(std::string bookFolder, std::string extractionFolder, QObject* parent)
    : QAbstractListModel(parent), bookFolder_(WithSlash(std::move(bookFolder))),
      extractionFolder_(WithSlash(std::move(extractionFolder))) {}

void BookResults::Show(std::shared_ptr<const BookIndex> index, const std::string& query) {
    beginResetModel();
    index_ = std::move(index);
    query_ = query;
    hits_ = index_ ? index_->Search(query) : std::vector<SearchHit>();
    snippets_.assign(hits_.size(), std::nullopt);
    endResetModel();
}

void BookResults::Clear() {
    Show(nullptr, {});
}

int BookResults::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(hits_.size());
}

QVariant BookResults::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return Title(index.row());
    if (role == Qt::ToolTipRole)
        return QString::fromStdString(Path(index.row()));
    return {};
}

std::string BookResults::Path(int row) const {
    return index_->Pages()[hits_[static_cast<size_t>(row)].page].path;
}

QString BookResults::Title(int row) const {
    const IndexedPage& page = index_->Pages()[hits_[static_cast<size_t>(row)].page];
    return QString::fromStdString(page.title.empty() ? FilePart(page.path) : page.title);
}

QString BookResults::Location(int row) const {
    const std::string path = Path(row);
    std::optional<std::string> location = Below(path, bookFolder_);
    if (!location)
        location = Below(path, extractionFolder_);
    return QString::fromStdString(location.value_or(path));
}

const BookResults::Shown& BookResults::Snippet(int row) const {
    std::optional<Shown>& shown = snippets_[static_cast<size_t>(row)];
    if (!shown) {
        const paginor::Snippet snippet =
            index_->SnippetOf(hits_[static_cast<size_t>(row)].page, query_);
        shown = Shown{
            QString::fromStdString(snippet.text), {}, QString::fromStdString(snippet.firstHit)};
        for (const auto& [begin, length] : snippet.marks) {
            const int start = Utf16Offset(snippet.text, begin);
            shown->marks.append({start, Utf16Offset(snippet.text, begin + length) - start});
        }
    }
    return *shown;
}

void BookResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const auto* results = static_cast<const BookResults*>(index.model());
    const int row = index.row();
    const QPalette& palette = option.palette;
    painter->save();

    QColor tint = palette.color(QPalette::Highlight);
    if (option.state & QStyle::State_Selected) {
        tint.setAlpha(60);
        painter->fillRect(option.rect, tint);
    } else if (option.state & QStyle::State_MouseOver) {
        tint.setAlpha(22);
        painter->fillRect(option.rect, tint);
    }
    painter->setPen(palette.color(QPalette::Midlight));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());

    const QRect area = option.rect.adjusted(kMargin, kPadding, -kMargin, -kPadding);
    int y = area.top();

    const QFont titleFont = TitleFont(option.font);
    const QFontMetrics titleMetrics(titleFont);
    painter->setFont(titleFont);
    painter->setPen(palette.color(QPalette::Link));
    painter->drawText(QRect(area.left(), y, area.width(), titleMetrics.height()), Qt::AlignLeft,
                      titleMetrics.elidedText(results->Title(row), Qt::ElideRight, area.width()));
    y += titleMetrics.height() + kGap;

    const QFont locationFont = LocationFont(option.font);
    const QFontMetrics locationMetrics(locationFont);
    painter->setFont(locationFont);
    painter->setPen(palette.color(QPalette::PlaceholderText));
    painter->drawText(
        QRect(area.left(), y, area.width(), locationMetrics.height()), Qt::AlignLeft,
        locationMetrics.elidedText(results->Location(row), Qt::ElideMiddle, area.width()));
    y += locationMetrics.height() + kGap * 2;

    // Two lines of the snippet, the last cut with an ellipsis when more follows.
    const BookResults::Shown& snippet = results->Snippet(row);
    QTextLayout layout(snippet.text, option.font, painter->device());
    QList<QTextLayout::FormatRange> formats;
    for (const auto& [start, length] : snippet.marks) {
        QTextLayout::FormatRange range;
        range.start = start;
        range.length = length;
        range.format.setFontWeight(QFont::Bold);
        range.format.setBackground(kMarkBackground);
        range.format.setForeground(QColor(Qt::black));
        formats.append(range);
    }
    layout.setFormats(formats);
    const QFontMetricsF metrics(option.font);
    const QString ellipsis(QChar(0x2026));
    layout.beginLayout();
    qreal lineY = 0;
    for (int line = 0; line < kSnippetLines; ++line) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid())
            break;
        const bool last = line == kSnippetLines - 1;
        textLine.setLineWidth(last ? area.width() - metrics.horizontalAdvance(ellipsis)
                                   : area.width());
        textLine.setPosition(QPointF(0, lineY));
        lineY += textLine.height();
    }
    layout.endLayout();
    painter->setPen(palette.color(QPalette::Text));
    layout.draw(painter, QPointF(area.left(), y));
    if (layout.lineCount() == kSnippetLines) {
        const QTextLine lastLine = layout.lineAt(kSnippetLines - 1);
        if (lastLine.textStart() + lastLine.textLength() < snippet.text.size())
            painter->drawText(QPointF(area.left() + lastLine.naturalTextWidth(),
                                      y + lastLine.y() + lastLine.ascent()),
                              ellipsis);
    }
    painter->restore();
}

QSize BookResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const int height = kPadding * 2 + QFontMetrics(TitleFont(option.font)).height() + kGap +
                       QFontMetrics(LocationFont(option.font)).height() + kGap * 2 +
                       QFontMetrics(option.font).lineSpacing() * kSnippetLines;
    return {option.rect.width(), height};
}

BookResultList::BookResultList(QWidget* parent) : QListView(parent) {
    setUniformItemSizes(true);
    // Each entry fits the list's width: titles and locations are cut, snippets wrapped.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new BookResultDelegate(this));
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit Chosen(index.row());
    });
}

void BookResultList::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        currentIndex().isValid()) {
        emit Chosen(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace paginor
