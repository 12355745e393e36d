#include "windows/main/SearchBar.h"

#include "domain/DialText.h"
#include "widgets/FoundList.h"
#include "widgets/Look.h"
#include "widgets/Twips.h"
#include "windows/Session.h"
#include "windows/main/SearchEntries.h"

#include <QAccessible>
#include <QAction>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <iterator>
#include <memory>

namespace {

// The search field sits between the title and the buttons.
constexpr QRect FindPlace(5700, 150, 2580, 435); // in twips
// The list shows the best of each group; counts say how many more.
constexpr int BestPerGroup = 50;

bool isEntryGroup(Search::Group group)
{
    return group == Search::Group::Extensions || group == Search::Group::Lines
           || group == Search::Group::PhoneBook;
}

// What a screen reader says for a result: its kind first, so that an
// extension and a contact of the same name sound apart, then both its lines.
QString spokenName(const Search::Result &result, const FoundList::Row &row)
{
    switch (result.group) {
    case Search::Group::Extensions:
        return QStringLiteral("שלוחה ") + row.detail + QStringLiteral(", ") + row.title;
    case Search::Group::Lines:
        return QStringLiteral("קו ") + row.detail + QStringLiteral(", ") + row.title;
    case Search::Group::PhoneBook:
        return QStringLiteral("איש קשר ") + row.title + QStringLiteral(", ") + row.detail;
    case Search::Group::FamilyOnShow:
    case Search::Group::OtherFamilies:
        break;
    }
    return row.detail.isEmpty() ? row.title : row.title + QStringLiteral(", ") + row.detail;
}

// A row of one line: a heading or a note, or an item still to be filled.
FoundList::Row textRow(FoundList::Row::Kind kind, const QString &title)
{
    FoundList::Row row;
    row.kind = kind;
    row.title = title;
    return row;
}

} // namespace

SearchBar::SearchBar(Session &session, QWidget *bar, QWidget *area, QWidget *below,
                     std::function<const Family &()> shown)
    : QObject(area), m_session(session), m_area(area), m_below(below), m_shown(std::move(shown)),
      m_entries(new SearchEntries(session, this))
{
    setObjectName(QStringLiteral("searchBar"));
    txtFind = Look::entryBox(bar, "txtFind", 0,
                             twRect(FindPlace.x(), FindPlace.y(), FindPlace.width(), FindPlace.height()));
    txtFind->setFont(Look::arial(11));
    txtFind->setPlaceholderText(QStringLiteral("חיפוש (Ctrl+F)"));
    txtFind->setToolTip(QStringLiteral("חיפוש בהוראות ההפעלה, ברשימת השלוחות והקווים ובספר הטלפונים"));
    addClearButton();
    txtFind->setAccessibleName(QStringLiteral("חיפוש"));
    txtFind->setAccessibleDescription(txtFind->toolTip());
    txtFind->installEventFilter(this);
    connect(txtFind, &QLineEdit::textEdited, this, &SearchBar::runSearch);

    // Over the client area, under the field; hidden until there is something to show.
    lstFound = new FoundList(area);
    lstFound->setObjectName(QStringLiteral("lstFound"));
    lstFound->hide();
    // Codes in the order they are dialled, as the page they open draws them.
    lstFound->setDrawnForm(isolateCodes);
    connect(lstFound, &FoundList::chosen, this, &SearchBar::openFound);
    // Another window over the client area: what was searched for is done with.
    if (auto *windows = qobject_cast<QMdiArea *>(below)) {
        // The same window active again (the program was in the background) is no other.
        auto last = std::make_shared<QPointer<QMdiSubWindow>>();
        connect(windows, &QMdiArea::subWindowActivated, this, [this, last](QMdiSubWindow *window) {
            if (!window || window == *last)
                return;
            *last = window;
            lstFound->hide();
            txtFind->clear();
        });
    }

    // The entries came while the list showed the guide alone: it shows them too.
    connect(m_entries, &SearchEntries::entriesRead, this, [this] {
        if (lstFound->isVisible() && !txtFind->text().trimmed().isEmpty())
            runSearch();
    });
}

SearchBar::~SearchBar() = default;

void SearchBar::focusSearch()
{
    txtFind->setFocus(Qt::ShortcutFocusReason);
    txtFind->selectAll();
    if (!txtFind->text().trimmed().isEmpty())
        runSearch();
}

void SearchBar::prepare()
{
    if (m_prepared)
        return;
    m_prepared = true;
    // The guide is indexed now, with the codes as they are.
    m_session.searchIndex.setCodes(m_session.FeatureCodes);
    lstFound->prepareDrawing();
    QTimer::singleShot(0, this, [this] { searchAhead(0); });
}

// A first keystroke is one character: its results are made ahead, one
// character at each turn of the event loop, so that a key pressed meanwhile
// waits for one search at most. Any change to the index drops them.
void SearchBar::searchAhead(int next)
{
    static constexpr char16_t Firsts[] = u"\u05d4\u05de\u05e9\u05d1\u05dc\u05d0\u05db\u05ea\u05e8\u05e0\u05d3"
                                         u"\u05d9\u05e7\u05d7\u05e4\u05e1\u05e2\u05d2\u05d6\u05e6\u05d8\u05d5"
                                         u"0123456789*";
    if (next >= int(std::size(Firsts)) - 1)
        return;
    Search::SearchIndex &index = m_session.searchIndex;
    index.setCodes(m_session.FeatureCodes);
    index.searchAhead(QChar(Firsts[next]), m_shown(), BestPerGroup);
    QTimer::singleShot(0, this, [this, next] { searchAhead(next + 1); });
}

void SearchBar::runSearch()
{
    const QString text = txtFind->text();
    if (text.trimmed().isEmpty()) {
        lstFound->hide();
        return;
    }
    Search::SearchIndex &index = m_session.searchIndex;
    // The codes as they are now: the code editor may have saved new ones.
    index.setCodes(m_session.FeatureCodes);
    // Entries that may be stale are not shown: the list shows them once they
    // are read again.
    const bool entriesFresh = m_entries->fresh();
    const Family &shown = m_shown();
    m_results = index.search(text, shown, BestPerGroup);

    QList<FoundList::Row> rows;
    m_foundRows.clear();
    for (const Search::ResultGroup &group : m_results.groups) {
        if (group.total == 0 || (!entriesFresh && isEntryGroup(group.group)))
            continue;
        rows.append(textRow(FoundList::Row::Heading, Search::groupTitle(group.group, shown)
                                                         + QStringLiteral(" (%1)").arg(group.total)));
        for (const Search::Result &result : group.results) {
            FoundList::Row row = textRow(FoundList::Row::Item, result.title.text);
            row.detail = result.detail.text;
            // Topics of another family say which.
            const QString prefix = group.group == Search::Group::OtherFamilies
                                       ? Search::familyName(*result.family) + QStringLiteral(" - ")
                                       : QString();
            row.title.prepend(prefix);
            for (const Search::Span &span : result.title.marks)
                row.titleMarks.append({span.start + prefix.size(), span.length});
            for (const Search::Span &span : result.detail.marks)
                row.detailMarks.append({span.start, span.length});
            row.spoken = spokenName(result, row);
            m_foundRows.insert(int(rows.size()), result);
            rows.append(row);
        }
        if (group.total > group.results.size())
            rows.append(textRow(FoundList::Row::Note,
                                QStringLiteral("ועוד %1").arg(group.total - group.results.size())));
    }
    if (m_entries->reading())
        rows.append(
            textRow(FoundList::Row::Note, QStringLiteral("קורא את רשימת השלוחות והקווים ואת ספר הטלפונים…")));
    else if (rows.isEmpty())
        rows.append(textRow(FoundList::Row::Note, QStringLiteral("לא נמצאו תוצאות")));
    lstFound->setRows(rows);
    placeFoundList();
    announceCurrent();
}

void SearchBar::placeFoundList()
{
    // Under the field, its right edge a little past the field's, reaching left.
    const QRect field(txtFind->mapTo(m_area, QPoint(0, 0)), txtFind->size());
    const int right = qMin(field.right() + tw(1200), m_area->width() - 8);
    const int top = m_below->y();
    const int height = lstFound->heightFor(m_below->height() - 8);
    lstFound->setGeometry(8, top, right - 8, height);
    lstFound->show();
    lstFound->raise();
    // From the first group's heading, whatever the list scrolled to when it
    // was smaller.
    lstFound->scrollToTop();
}

void SearchBar::announceCurrent()
{
    // The field keeps the focus while the arrows move through the list: a
    // screen reader is told of the result they stand on, by its name.
    const int row = lstFound->currentRow();
    if (row < 0 || lstFound->isHidden())
        return;
    QAccessibleEvent event(lstFound, QAccessible::Focus);
    event.setChild(row);
    QAccessible::updateAccessibility(&event);
}

void SearchBar::openFound(int row)
{
    const auto found = m_foundRows.constFind(row);
    if (found == m_foundRows.cend())
        return;
    // A copy: clearing the field below searches again and refills the rows.
    const Search::Result result = *found; // NOLINT(performance-unnecessary-copy-initialization)
    lstFound->hide();
    txtFind->clear();
    if (isEntryGroup(result.group))
        emit entryChosen(result.group, result.id);
    else
        emit topicChosen(result.family, result.topic, m_results.query);
}

bool SearchBar::searchKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        if (lstFound->isHidden()) {
            runSearch();
            return true;
        }
        const int page = qMax(1, lstFound->height() / 48);
        const int step = event->key() == Qt::Key_Down       ? 1
                         : event->key() == Qt::Key_Up       ? -1
                         : event->key() == Qt::Key_PageDown ? page
                                                            : -page;
        lstFound->moveCurrent(step);
        announceCurrent();
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!lstFound->isHidden())
            openFound(lstFound->currentRowIndex());
        return true;
    case Qt::Key_Escape:
        // First the list goes, then the text.
        if (!lstFound->isHidden())
            lstFound->hide();
        else
            txtFind->clear();
        return true;
    default:
        return false;
    }
}

bool SearchBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtFind) {
        if (event->type() == QEvent::FocusIn)
            prepare();
        if (event->type() == QEvent::KeyPress && searchKey(static_cast<QKeyEvent *>(event)))
            return true;
        // A click elsewhere puts the list away; the list itself takes no focus.
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                lstFound->hide();
        }
    }
    return QObject::eventFilter(watched, event);
}

// The field's clear button, shown while there is text. Not QLineEdit's own:
// the style loads its picture through every image format Qt has, which is a
// quarter of a megabyte more at each start for a cross of two lines.
void SearchBar::addClearButton()
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        QPixmap picture(QSize(16, 16) * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x8c, 0x8c, 0x8c));
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        painter.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
        painter.end();
        icon.addPixmap(picture);
    }
    auto *clear = txtFind->addAction(icon, QLineEdit::TrailingPosition);
    clear->setObjectName(QStringLiteral("actClearFind"));
    clear->setText(QStringLiteral("ניקוי החיפוש"));
    clear->setVisible(false);
    connect(txtFind, &QLineEdit::textChanged, clear,
            [clear](const QString &text) { clear->setVisible(!text.isEmpty()); });
    connect(clear, &QAction::triggered, this, [this] {
        txtFind->clear();
        runSearch();
    });
    // The field's clear button is a child button of its own.
    for (QToolButton *button : txtFind->findChildren<QToolButton *>())
        button->setAccessibleName(clear->text());
}
