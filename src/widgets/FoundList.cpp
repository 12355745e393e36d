#include "widgets/FoundList.h"

#include "widgets/Look.h"

#include <QImage>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>

namespace {

const QColor MarkYellow(255, 236, 110);
const QColor HeadingBand(225, 230, 242);
const QColor CurrentRow(255, 224, 192);
const QColor DetailGrey(70, 70, 70);

constexpr int HeadingHeight = 24;
constexpr int ItemHeight = 42;
constexpr int NoteHeight = 22;
constexpr int Margin = 6;

// The fonts of a heading, a title, a detail and a note.
QFont headingFont()
{
    return Look::arial(10, true);
}
QFont titleFont()
{
    return Look::arial(10.5, true);
}
QFont detailFont()
{
    return Look::arial(9);
}

// The marks of text moved onto drawn, which holds text's characters in their
// order with others added between them.
QList<FoundList::Stretch> marksOnDrawn(const QString &text, const QString &drawn,
                                       const QList<FoundList::Stretch> &marks)
{
    QList<qsizetype> at(text.size() + 1, drawn.size());
    for (qsizetype i = 0, j = 0; i < text.size() && j < drawn.size(); ++i, ++j) {
        while (j < drawn.size() && drawn[j] != text[i])
            ++j;
        at[i] = std::min(j, drawn.size());
    }
    QList<FoundList::Stretch> moved;
    for (const auto &[start, length] : marks) {
        if (start < 0 || length <= 0 || start + length > text.size())
            continue;
        const qsizetype from = at[start];
        const qsizetype to = std::min(at[start + length - 1] + 1, drawn.size());
        if (to > from)
            moved.append({from, to - from});
    }
    return moved;
}

// One line of text, right to left and right-aligned in rect, its marked
// stretches highlighted; what does not fit runs out at the left and is cut.
void drawMarked(QPainter &painter, const QRect &rect, const QString &given,
                const QList<FoundList::Stretch> &givenMarks, const QFont &font, const QColor &colour,
                const FoundList::DrawnForm &form)
{
    const QString text = form ? form(given) : given;
    const QList<FoundList::Stretch> marks = form ? marksOnDrawn(given, text, givenMarks) : givenMarks;
    QTextLayout layout(text, font, painter.device());
    QTextOption option(Qt::AlignRight | Qt::AlignAbsolute);
    option.setTextDirection(Qt::RightToLeft);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    QList<QTextLayout::FormatRange> formats;
    for (const auto &[start, length] : marks) {
        QTextLayout::FormatRange range;
        range.start = int(start);
        range.length = int(length);
        range.format.setBackground(MarkYellow);
        formats.append(range);
    }
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(rect.width());
    layout.endLayout();
    const qreal top = rect.top() + (rect.height() - line.height()) / 2;
    painter.save();
    painter.setClipRect(rect);
    painter.setPen(colour);
    layout.draw(&painter, QPointF(rect.left(), top));
    painter.restore();
}

class FoundDelegate : public QStyledItemDelegate {
public:
    explicit FoundDelegate(FoundList *list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const FoundList::Row &row = m_list->rows().at(index.data(FoundList::RowRole).toInt());
        const int height = row.kind == FoundList::Row::Heading ? HeadingHeight
                           : row.kind == FoundList::Row::Note  ? NoteHeight
                                                               : ItemHeight;
        return {option.rect.width(), height};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const FoundList::Row &row = m_list->rows().at(index.data(FoundList::RowRole).toInt());
        const QRect inner = option.rect.adjusted(Margin, 0, -Margin, 0);
        switch (row.kind) {
        case FoundList::Row::Heading:
            painter->fillRect(option.rect, HeadingBand);
            drawMarked(*painter, inner, row.title, {}, headingFont(), Look::WindowBlue, m_list->drawnForm());
            return;
        case FoundList::Row::Note:
            drawMarked(*painter, inner, row.title, {}, detailFont(), DetailGrey, m_list->drawnForm());
            return;
        case FoundList::Row::Item:
            break;
        }
        painter->fillRect(option.rect, option.state & QStyle::State_Selected ? CurrentRow : Qt::white);
        const int half = option.rect.height() / 2;
        drawMarked(*painter, QRect(inner.left(), inner.top() + 2, inner.width(), half - 2), row.title,
                   row.titleMarks, titleFont(), Qt::black, m_list->drawnForm());
        drawMarked(*painter, QRect(inner.left(), inner.top() + half, inner.width(), half - 2), row.detail,
                   row.detailMarks, detailFont(), DetailGrey, m_list->drawnForm());
    }

private:
    FoundList *m_list;
};

} // namespace

FoundList::FoundList(QWidget *parent) : QListWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setLayoutDirection(Qt::RightToLeft);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::Box);
    // Opaque, so that what lies under the list is not painted again with it
    // at every key press.
    setAutoFillBackground(true);
    setItemDelegate(new FoundDelegate(this));
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (item->flags() & Qt::ItemIsSelectable)
            emit chosen(item->data(RowRole).toInt());
    });
}

void FoundList::setDrawnForm(DrawnForm form)
{
    m_drawnForm = std::move(form);
    viewport()->update();
}

void FoundList::setRows(const QList<Row> &rows)
{
    // The old items go first: clearing them repaints them, from the old rows.
    clear();
    m_rows = rows;
    int first = -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Made whole before it joins the list: a change to an item in the
        // list is announced to the view, one at a time.
        auto *item = new QListWidgetItem(rows[i].title);
        item->setData(RowRole, int(i));
        if (!rows[i].spoken.isEmpty())
            item->setData(Qt::AccessibleTextRole, rows[i].spoken);
        if (rows[i].kind == Row::Item) {
            if (first < 0)
                first = int(i);
        } else {
            item->setFlags(Qt::NoItemFlags);
        }
        addItem(item);
    }
    if (first >= 0)
        setCurrentRow(first);
}

void FoundList::moveCurrent(int step)
{
    int at = currentRow();
    const int direction = step < 0 ? -1 : 1;
    for (int moved = 0; moved < qAbs(step);) {
        int next = at + direction;
        while (next >= 0 && next < count() && !(item(next)->flags() & Qt::ItemIsSelectable))
            next += direction;
        if (next < 0 || next >= count())
            break;
        at = next;
        ++moved;
    }
    if (at >= 0 && at < count() && at != currentRow()) {
        setCurrentRow(at);
        scrollToItem(item(at));
    }
}

int FoundList::currentRowIndex() const
{
    const QListWidgetItem *current = currentItem();
    return current && (current->flags() & Qt::ItemIsSelectable) ? current->data(RowRole).toInt() : -1;
}

int FoundList::heightFor(int limit) const
{
    int height = 2 * frameWidth();
    for (const Row &row : m_rows)
        height += row.kind == Row::Heading ? HeadingHeight : row.kind == Row::Note ? NoteHeight : ItemHeight;
    return qMin(height, limit);
}

void FoundList::prepareDrawing()
{
    QString hebrew;
    for (char16_t letter = 0x05d0; letter <= 0x05ea; ++letter)
        hebrew += QChar(letter);
    QString latin;
    for (char16_t letter = u'a'; letter <= u'z'; ++letter)
        latin += QChar(letter);
    // Short pieces, so that each fits its row and none is cut away unseen.
    const QStringList pieces{hebrew.left(14),
                             hebrew.mid(14) + QStringLiteral(" \u05f3\u05f4"),
                             latin,
                             latin.toUpper(),
                             QStringLiteral("0123456789 (12) *751 #3 35*"),
                             QStringLiteral("KX-NT300 [SP-PHONE] 03-1234567"),
                             QStringLiteral("user_1@example.co.il \u00b7 , . : ; ! ? ' \" / & % + \u2026")};
    QList<Row> rows;
    for (const QString &piece : pieces) {
        rows.append({Row::Heading, piece, {}, {}, {}, {}});
        rows.append({Row::Item, piece, {{0, 2}}, piece, {{1, 2}}, {}});
        rows.append({Row::Note, piece, {}, {}, {}, {}});
    }
    // A list of its own, hidden, with this one's parent, fonts and drawn form:
    // this one's rows, current row and what a screen reader was told stay.
    FoundList sample(parentWidget());
    sample.setAttribute(Qt::WA_DontShowOnScreen);
    sample.setDrawnForm(m_drawnForm);
    sample.setRows(rows);
    sample.setGeometry(0, 0, std::max(width(), 400), sample.heightFor(QWIDGETSIZE_MAX));
    sample.doItemsLayout();
    // Drawn whole into an image of the screen's kind at each quarter of a
    // pixel: a glyph is kept for the fraction it was drawn at.
    const qreal ratio = devicePixelRatioF();
    QImage image((QSizeF(sample.size()) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    for (int quarter = 0; quarter < 4; ++quarter) {
        QPainter painter(&image);
        painter.translate(quarter / (4 * ratio), 0);
        sample.render(&painter);
    }
}
