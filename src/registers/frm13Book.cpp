/*
 * Shows the phone book window: a list of names from the my_phone table, sorted alphabetically,
 * with the other five fields of the chosen record in framed labels beside it. Fill_listB opens a
 * new cursor on the table and stores in each list item the position of its record in that cursor.
 * Selecting an item moves the cursor to that position and fills the labels. Typing in the search
 * box selects the first name that starts with the typed text. Add and edit set BookRecordIndex
 * before opening frm14AddP, and delete asks for confirmation, removes the record and refills the
 * list.
 */
#include "registers/frm13Book.h"

#include "data/AppState.h"
#include "registers/frm14AddP.h"
#include "shell/Look.h"
#include "shell/PictureButton.h"
#include "shell/Twips.h"
#include "shell/frm42MSG.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>

#include <algorithm>

namespace {

// List items keep their record's position in the cursor under this role, because the sorted list
// order differs from the table order.
constexpr int PositionRole = Qt::UserRole;

// Builds a right-to-left Arial label in plain text format, so a stored name or note that looks
// like markup is shown as typed and never rendered as rich text.
QLabel *detailLabel(QWidget *parent, const QString &name, const QString &text, const QRect &geometry,
                    bool bold)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setFont(Look::arial(12, bold));
    label->setLayoutDirection(Qt::RightToLeft);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

frm13Book::frm13Book(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm13Book"));
    setFixedSize(tw(15360), tw(7890));

    Label2 = detailLabel(this, QStringLiteral("Label2"), QStringLiteral("רשימת השמות"),
                         twRect(11520, 540, 3360, 375), true);
    Label2->setAlignment(Qt::AlignCenter);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(twRect(11520, 960, 3360, 4800));
    List1->setFont(Look::arial(12));
    List1->setLayoutDirection(Qt::RightToLeft);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setUniformItemSizes(true);
    connect(List1, &QListWidget::itemSelectionChanged, this, &frm13Book::List1_Click);

    auto *searchFrame = new QFrame(this);
    searchFrame->setObjectName(QStringLiteral("searchFrame"));
    searchFrame->setFrameShape(QFrame::Box);
    searchFrame->setGeometry(twRect(11520, 5880, 3360, 1140));
    Label1 = detailLabel(searchFrame, QStringLiteral("Label1"), QStringLiteral("חיפוש שם"),
                         twRect(60, 60, 3240, 375), true);
    Label1->setAlignment(Qt::AlignCenter);
    txtSerch = Look::entryBox(searchFrame, "txtSerch", 20, twRect(120, 540, 3120, 420));
    connect(txtSerch, &QLineEdit::textChanged, this, &frm13Book::txtSerch_Change);

    const std::array<QString, 5> captions{QStringLiteral("טלפון 1"), QStringLiteral("טלפון 2"),
                                          QStringLiteral("כתובת"), QStringLiteral("דואר אלקטרוני"),
                                          QStringLiteral("הערה")};
    for (int i = 0; i < 5; ++i) {
        // Each field takes a band 1020 units high, with the caption at its top and the box 360
        // below it; for i = 4 the caption is at 4680 and the remark box spans 5040 to 6180, above
        // the buttons at 6600.
        const int top = 600 + 1020 * i;
        LblPr[i] = detailLabel(this, QStringLiteral("LblPr_%1").arg(i), captions[i],
                               twRect(5280, top, 5640, 330), true);
        LblPr[i]->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        // The remark is three lines high and wraps.
        const bool remark = i == 4;
        lblLeft[i] = detailLabel(this, QStringLiteral("lblLeft_%1").arg(i), QString(),
                                 twRect(5280, top + 360, 5640, remark ? 1140 : 450), false);
        lblLeft[i]->setAlignment(Qt::AlignRight | Qt::AlignAbsolute
                                 | (remark ? Qt::AlignTop : Qt::AlignVCenter));
        lblLeft[i]->setWordWrap(remark);
        lblLeft[i]->setFrameShape(QFrame::Box);
        lblLeft[i]->setAutoFillBackground(true);
        // The box fills its background from the palette's Window colour, so every field box shows
        // white whatever is behind it.
        QPalette palette = lblLeft[i]->palette();
        palette.setColor(QPalette::Window, Qt::white);
        lblLeft[i]->setPalette(palette);
    }

    // Below the details, from right to left.
    cmdAddData = Look::textButton(this, "cmdAddData", QStringLiteral("הוספה"), twRect(8985, 6600, 1935, 495));
    cmdEditData =
        Look::textButton(this, "cmdEditData", QStringLiteral("עריכה"), twRect(6930, 6600, 1935, 495));
    cmdDelData = Look::textButton(this, "cmdDelData", QStringLiteral("מחיקה"), twRect(4875, 6600, 1935, 495));
    connect(cmdAddData, &QAbstractButton::clicked, this, &frm13Book::cmdAddData_Click);
    connect(cmdEditData, &QAbstractButton::clicked, this, &frm13Book::cmdEditData_Click);
    connect(cmdDelData, &QAbstractButton::clicked, this, &frm13Book::cmdDelData_Click);

    // Selecting row 0 emits itemSelectionChanged, which is not blocked here, so the first name's
    // details show when the window opens; an empty table leaves the labels blank.
    Fill_listB();
    if (List1->count() > 0)
        List1->setCurrentRow(0);
}

frm13Book::~frm13Book() = default;

void frm13Book::Fill_listB()
{
    // The labels are emptied first, so they stay blank when the table cannot be opened or has no
    // records.
    for (QLabel *label : lblLeft)
        label->clear();
    {
        // Blocked so that clearing the items does not run List1_Click against the cursor that is
        // about to be replaced.
        const QSignalBlocker quiet(List1);
        List1->clear();
    }
    // The new cursor replaces the old one, which the unique_ptr destroys; without a database there
    // is no cursor, and the list stays empty.
    m_cursor = AppDatabase ? AppDatabase->openTable(QStringLiteral("my_phone")) : nullptr;
    if (!m_cursor || m_cursor->recordCount() == 0)
        return;

    struct Entry {
        QString name;
        int position;
    };
    std::vector<Entry> entries;
    entries.reserve(m_cursor->recordCount());
    m_cursor->moveFirst();
    // position counts records in the cursor's own order from the first one, which is the same
    // count List1_Click later moves by.
    for (int position = 0; position < m_cursor->recordCount(); ++position, m_cursor->moveNext())
        entries.push_back({m_cursor->text(0), position});
    // Alphabetical, ignoring letter case; equal names keep their stored order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        // Stored names bob, Alice, alice come out as Alice (1), alice (2), bob (0).
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });

    // Filling is silent too, and no row is made current, so the list ends with no selection.
    const QSignalBlocker quiet(List1);
    for (const Entry &entry : entries) {
        auto *item = new QListWidgetItem(entry.name);
        item->setData(PositionRole, entry.position);
        List1->addItem(item);
    }
}

int frm13Book::selectedPosition() const
{
    const QList<QListWidgetItem *> selected = List1->selectedItems();
    // Selection is single, so the first selected item is the only one.
    return selected.isEmpty() ? -1 : selected.first()->data(PositionRole).toInt();
}

void frm13Book::List1_Click()
{
    const int position = selectedPosition();
    if (position < 0 || !m_cursor)
        return;
    // Moving from the first record by position reaches the record that was read at that position
    // in Fill_listB; field 0 is the name, and fields 1 to 5 fill the five boxes.
    m_cursor->moveFirst();
    m_cursor->move(position);
    for (int i = 0; i < 5; ++i) {
        QString text = m_cursor->text(i + 1);
        // Stored CR LF pairs become a single LF, so the label shows one line break for each.
        lblLeft[i]->setText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
}

void frm13Book::txtSerch_Change(const QString &text)
{
    // Emptying the box keeps the current selection.
    if (List1->count() == 0 || text.isEmpty())
        return;
    for (int row = 0; row < List1->count(); ++row) {
        // The match is case-sensitive even though the list ignores case when sorting, so the first
        // row that begins with exactly the typed text is chosen; with no match the selection
        // stays.
        if (List1->item(row)->text().startsWith(text, Qt::CaseSensitive)) {
            List1->setCurrentRow(row);
            return;
        }
    }
}

void frm13Book::cmdAddData_Click()
{
    // -1 tells frm14AddP to add a new entry rather than edit one.
    BookRecordIndex = -1;
    frm14AddP dialog(this);
    dialog.exec();
}

void frm13Book::cmdEditData_Click()
{
    const int position = selectedPosition();
    if (position < 0)
        return;
    // The dialog edits the record at this position of the cursor.
    BookRecordIndex = position;
    frm14AddP dialog(this);
    dialog.exec();
}

void frm13Book::cmdDelData_Click()
{
    const int position = selectedPosition();
    if (position < 0)
        return;
    // Only an answer of 1 goes on to delete.
    MsgAnswer = Mmsg(Messages::ConfirmDelete, 2, this);
    if (MsgAnswer != 1)
        return;
    m_cursor->moveFirst();
    m_cursor->move(position);
    if (!m_cursor->remove())
        Mmsg(Messages::SaveFailed, 1, this);
    // The list is refilled whether or not the removal worked, so item positions match the new
    // cursor; afterwards nothing is selected and the boxes are blank.
    Fill_listB();
}

void frm13Book::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Look::paintChildWindow(painter, rect());
}
