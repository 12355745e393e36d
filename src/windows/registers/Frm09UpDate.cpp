/*
 * Shows the extensions or the outside-lines register in a grid, with buttons to switch register,
 * search by name, sort, add, edit, delete, print, import and export. cmdList_Click records the
 * chosen register in the session, lays out the grid and fills it from the store. Saved changes are
 * followed by Fill_Grid, which rebuilds every row from the store. Each data row carries the
 * entry's identity in its own column, and edit, delete and selection go by that identity. After
 * each fill, showStoreState enables the changing buttons by the user's rights and shows why the
 * server cannot be reached.
 */
#include "windows/registers/Frm09UpDate.h"

#include "widgets/Grid.h"
#include "widgets/Look.h"
#include "widgets/MessageDialog.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"
#include "windows/Messages.h"
#include "windows/RunDialog.h"
#include "windows/Session.h"
#include "windows/exchange/ExchangeActions.h"
#include "windows/registers/frm10AddData.h"
#include "windows/registers/frm11EditData.h"
#include "windows/registers/frm21PrintFile.h"

#include "storage/FieldMerge.h"
#include "storage/WaitingFile.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrinterInfo>

namespace {

// Pending events run every so many records while a fill reads the table.
constexpr int RecordsPerEventRun = 500;

} // namespace

Frm09UpDate::Frm09UpDate(Session &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("Frm09UpDate"));
    setWindowTitle(QStringLiteral("PBX QUILLET"));
    setFixedSize(tw(15270), tw(7950));

    const std::array<QString, 2> switches{QStringLiteral("רשימת שלוחות"), QStringLiteral("רשימת קווים")};
    for (int i = 0; i < 2; ++i) {
        // Button 0 switches to extensions and button 1 to lines; each passes its index to
        // cmdList_Click.
        cmdList[i] = Look::textButton(this, i == 0 ? "cmdList_0" : "cmdList_1", switches[i],
                                      twRect(12720, 600 + 600 * i, 2160, 495));
        connect(cmdList[i], &QAbstractButton::clicked, this, [this, i] { cmdList_Click(i); });
    }

    auto *searchFrame = new QFrame(this);
    searchFrame->setObjectName(QStringLiteral("searchFrame"));
    searchFrame->setFrameShape(QFrame::Box);
    searchFrame->setGeometry(twRect(12720, 1920, 2160, 1140));
    Label1_0 = new QLabel(QStringLiteral("חיפוש שם"), searchFrame);
    Label1_0->setObjectName(QStringLiteral("Label1_0"));
    Label1_0->setGeometry(twRect(60, 60, 2040, 375));
    Label1_0->setFont(Look::arial(12, true));
    Label1_0->setAlignment(Qt::AlignCenter);
    Label1_0->setLayoutDirection(Qt::RightToLeft);
    Text1 = Look::entryBox(searchFrame, "Text1", 0, twRect(120, 540, 1920, 420));
    connect(Text1, &QLineEdit::textChanged, this, &Frm09UpDate::Text1_Change);

    GridData = new Grid(this);
    GridData->setObjectName(QStringLiteral("GridData"));
    GridData->setGeometry(twRect(240, 600, 12240, 6120));
    GridData->setFont(Look::arial(12));
    GridData->setLayoutDirection(Qt::RightToLeft);
    GridData->setCols(ColumnCount);
    // A name wider than its column is elided on its one line (the tooltip
    // shows it whole). The columns keep their widths, which the printout
    // shares; beside them the window's own background shows.
    GridData->setWordWrap(false);
    // A click reaches GridData_Click with its row and column; only heading clicks sort.
    connect(GridData, &Grid::cellClicked, this, &Frm09UpDate::GridData_Click);

    // Below the grid, from right to left.
    cmdAddData =
        Look::textButton(this, "cmdAddData", QStringLiteral("הוספה"), twRect(10545, 6960, 1935, 495));
    cmdEditData =
        Look::textButton(this, "cmdEditData", QStringLiteral("עריכה"), twRect(8490, 6960, 1935, 495));
    cmdDelData = Look::textButton(this, "cmdDelData", QStringLiteral("מחיקה"), twRect(6435, 6960, 1935, 495));
    cmdPrint = Look::textButton(this, "cmdPrint", QStringLiteral("הדפסה"), twRect(4380, 6960, 1935, 495));
    connect(cmdAddData, &QAbstractButton::clicked, this, &Frm09UpDate::cmdAddData_Click);
    connect(cmdEditData, &QAbstractButton::clicked, this, &Frm09UpDate::cmdEditData_Click);
    connect(cmdDelData, &QAbstractButton::clicked, this, &Frm09UpDate::cmdDelData_Click);
    connect(cmdPrint, &QAbstractButton::clicked, this, &Frm09UpDate::cmdPrint_Click);
    cmdImport = Look::textButton(this, "cmdImport", QStringLiteral("ייבוא…"), twRect(2325, 6960, 1935, 495));
    cmdExport = Look::textButton(this, "cmdExport", QStringLiteral("ייצוא…"), twRect(270, 6960, 1935, 495));
    connect(cmdImport, &QAbstractButton::clicked, this, &Frm09UpDate::cmdImport_Click);
    connect(cmdExport, &QAbstractButton::clicked, this, &Frm09UpDate::cmdExport_Click);

    lblServer = new QLabel(this);
    lblServer->setObjectName(QStringLiteral("lblServer"));
    lblServer->setGeometry(twRect(240, 7470, 12240, 420));
    lblServer->setFont(Look::arial(10, true));
    lblServer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblServer->setLayoutDirection(Qt::RightToLeft);
    lblServer->setStyleSheet(QStringLiteral("color: #b00000"));
    lblServer->hide();

    // No entry is under edit until cmdEditData_Click sets one.
    m_session.RegisterRecordIndex = NoEntry;
    // The window opens on the extensions register, already filled.
    cmdList_Click(0);
    // Printing is enabled once, by the printers present when the window is made.
    cmdPrint->setEnabled(HasPrinters());
}

Frm09UpDate::~Frm09UpDate() = default;

bool Frm09UpDate::HasPrinters()
{
    // True when the system lists at least one printer.
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void Frm09UpDate::cmdList_Click(int index)
{
    // The chosen switch is marked by its face colour, and the other is set back to white.
    for (PictureButton *button : cmdList)
        button->setFaceColor(Qt::white);
    cmdList[index]->setFaceColor(Look::HoverOrange);
    GridData->setTextMatrix(0, NumberColumn,
                            index == 0 ? QStringLiteral("שלוחה מס") : QStringLiteral("קו מס"));
    // Index 1 means lines, any other means extensions; the session keeps it for the dialogs, the
    // store calls and printing.
    m_session.RegisterList = index == 1 ? RegisterKind::Lines : RegisterKind::Extensions;
    SetGridLayout();
    Fill_Grid();
}

void Frm09UpDate::SetGridLayout()
{
    GridData->setCols(ColumnCount);
    // Widths go to the columns in index order; the last, 1 wide, is practically out of sight.
    const std::array<int, ColumnCount> widths{1550, 3650, 3650, 1};
    for (int col = 0; col < ColumnCount; ++col)
        GridData->setColWidth(col, widths[col]);
    GridData->setColAlignment(NumberColumn, Qt::AlignCenter);
    GridData->setColAlignment(NameColumn, Qt::AlignLeft | Qt::AlignVCenter);
    GridData->setColAlignment(GroupColumn, Qt::AlignLeft | Qt::AlignVCenter);
    GridData->setTextMatrix(0, NameColumn, QStringLiteral("שם"));
    GridData->setTextMatrix(0, GroupColumn, QStringLiteral("מחלקה"));
    // Making each heading cell current lets the cell-level bold and alignment calls act on it.
    for (int col = 0; col < ColumnCount; ++col) {
        GridData->setCurrentCell(0, col);
        GridData->setCellFontBold(true);
        if (col == NameColumn || col == GroupColumn)
            GridData->setCellAlignment(Qt::AlignCenter);
    }
}

void Frm09UpDate::Fill_Grid()
{
    // The grid is hidden while rows go in and shown again at the end, also after a failed read.
    GridData->setGridVisible(false);
    // Only the heading row stays, so every fill starts from nothing.
    GridData->setRows(1);
    int read = 0;
    // forEachEntry hands over each stored entry of the current register; with 1200 entries, events
    // run after the 500th and the 1000th.
    const bool filled =
        m_session.store
        && m_session.store->registers().forEachEntry(m_session.RegisterList, [&](RegisterEntry &entry) {
               // Keep the window painting through a long fill, without taking clicks
               // on a grid that is half filled.
               if (++read % RecordsPerEventRun == 0)
                   QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
               // Cells go in as a list, not tab-separated: a name may hold a tab.
               GridData->addRow({entry.number, entry.name, entry.group, QString::number(entry.id)});
           });
    // A failed read drops any rows already added, leaving just the heading.
    if (!filled)
        GridData->setRows(1);
    // The number column is made current before the sort, and the sort runs only when there is at
    // least one data row.
    GridData->setCurrentCell(0, NumberColumn);
    if (GridData->rows() > 1)
        GridData->sort(Qt::AscendingOrder);
    GridData->setGridVisible(true);
    // Each fill ends by showing the store's rights and reachability.
    showStoreState();
}

// Refills while keeping the user's place: the chosen row's identity is reselected if still stored;
// otherwise the earlier top row is restored when the new grid is that long.
void Frm09UpDate::refill()
{
    bool chosen = false;
    // chosen stays false on the heading row or when the id cell is not a number.
    const EntryId id =
        GridData->row() >= 1 ? GridData->textMatrix(GridData->row(), IdColumn).toLongLong(&chosen) : NoEntry;
    const int top = GridData->topRow();
    Fill_Grid();
    if (chosen && selectEntryRow(id))
        return;
    if (top < GridData->rows())
        GridData->setTopRow(top);
}

void Frm09UpDate::showStoreState()
{
    // Without a store the buttons stay enabled; with one, only a user with register rights may
    // change entries, and the others see the admin-only tooltip.
    const bool mayChange = !m_session.store || m_session.store->rights().registers;
    for (PictureButton *button : {cmdAddData, cmdEditData, cmdDelData, cmdImport}) {
        button->setEnabled(mayChange);
        button->setToolTip(mayChange ? QString() : Messages::AdminOnly);
    }
    const QString reason = m_session.store ? m_session.store->unreachable() : QString();
    // The server's own words, their first line, shortened to fit and kept
    // left to right inside the Hebrew line; the whole reason is the tooltip.
    QString text;
    // The waiting message is shown as it is.
    if (reason == WaitingFile::WaitingMessage) {
        text = reason;
    } else if (!reason.isEmpty()) {
        const QString prefix = Messages::ServerUnreachable + QStringLiteral(": ");
        const QFontMetrics metrics(lblServer->font());
        // Only the first line, with its whitespace simplified, is elided to the label's width less
        // the prefix and a 20-pixel margin: on a 600-pixel label with a 150-pixel prefix, the
        // words get 430 pixels.
        const QString words = metrics.elidedText(reason.section(u'\n', 0, 0).simplified(), Qt::ElideRight,
                                                 lblServer->width() - metrics.horizontalAdvance(prefix) - 20);
        // U+2066 and U+2069 isolate the server's words as left to right, so their order is kept
        // inside the right-to-left line.
        text = prefix + QChar(0x2066) + words + QChar(0x2069);
    }
    lblServer->setText(text);
    lblServer->setToolTip(reason);
    // An empty reason hides the line.
    lblServer->setVisible(!reason.isEmpty());
}

// Switches register first when needed, which refills, then selects the entry; a miss refills once
// and tries again.
void Frm09UpDate::showEntry(RegisterKind kind, EntryId id)
{
    if (kind != m_session.RegisterList)
        cmdList_Click(kind == RegisterKind::Lines ? 1 : 0);
    // Another program may have added it since the fill.
    if (!selectEntryRow(id)) {
        Fill_Grid();
        selectEntryRow(id);
    }
}

bool Frm09UpDate::selectEntryRow(EntryId id)
{
    for (int row = 1; row < GridData->rows(); ++row) {
        // Identities are compared as text, row by row below the heading; the first match is
        // chosen.
        if (GridData->textMatrix(row, IdColumn) == QString::number(id)) {
            GridData->chooseRow(row);
            return true;
        }
    }
    return false;
}

bool Frm09UpDate::hasDataRows() const
{
    return GridData->rows() > 1;
}

void Frm09UpDate::GridData_Click(int row, int)
{
    // Only a click on the heading row sorts; each sort flips m_descending, so successive clicks
    // alternate between the two orders.
    if (!hasDataRows() || row != 0)
        return;
    GridData->sort(m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_descending = !m_descending;
}

void Frm09UpDate::Text1_Change(const QString &text)
{
    // Grid rows start at 1 below the heading, so search index 0 is row 1.
    const auto name = [this](qsizetype i) { return GridData->textMatrix(int(i) + 1, NameColumn); };
    // The first entry found is chosen, so edit and delete act on what the user found.
    if (const qsizetype found = firstStartingWith(GridData->rows() - 1, name, text); found >= 0) {
        // The found row is chosen and scrolled to the top.
        GridData->chooseRow(int(found) + 1);
        GridData->setTopRow(int(found) + 1);
    }
}

std::unique_ptr<frm10AddData> Frm09UpDate::newAddDialog()
{
    auto dialog = std::make_unique<frm10AddData>(m_session.RegisterList, this);
    // The save callback turns the store's add result into the form's: Added into Saved, Duplicate
    // into Duplicate, and Failed or anything else into Failed.
    dialog->setSave([this](const RegisterEntry &entry) {
        if (!m_session.store)
            return RegisterEntryForm::Failed;
        switch (m_session.store->registers().add(m_session.RegisterList, entry)) {
        case RegisterStore::AddResult::Added:
            return RegisterEntryForm::Saved;
        case RegisterStore::AddResult::Duplicate:
            return RegisterEntryForm::Duplicate;
        case RegisterStore::AddResult::Failed:
            break;
        }
        return RegisterEntryForm::Failed;
    });
    return dialog;
}

std::unique_ptr<frm11EditData> Frm09UpDate::newEditDialog(EntryId id)
{
    // The entry as stored now, whatever changed since the fill.
    const std::optional<RegisterEntry> stored =
        m_session.store ? m_session.store->registers().entry(m_session.RegisterList, id) : std::nullopt;
    // Null when the entry is no longer stored or there is no store.
    if (!stored)
        return nullptr;
    auto dialog = std::make_unique<frm11EditData>(m_session.RegisterList, *stored, this);
    // first stays the entry as the dialog opened it; seen moves on to the stored version after
    // each Changed, so the next OK merges against that.
    dialog->setSave([this, first = *stored, seen = *stored](const RegisterEntry &entry) mutable {
        RegisterStore &registers = m_session.store->registers();
        // Only what the user changed goes over another desk's change.
        switch (registers.update(m_session.RegisterList, seen, FieldMerge::merge(first, entry, seen))) {
        case ChangeResult::Done:
            return RegisterEntryForm::Saved;
        case ChangeResult::Changed:
            // The user has been told and keeps the input: another OK writes the
            // fields the user changed over what is stored now.
            if (const auto now = registers.entry(m_session.RegisterList, seen.id))
                seen = *now;
            // m_refill makes the grid refill when the dialog closes, accepted or not.
            m_refill = true;
            return RegisterEntryForm::Changed;
        case ChangeResult::Gone:
            m_refill = true;
            return RegisterEntryForm::Gone;
        case ChangeResult::Failed:
            break;
        }
        return RegisterEntryForm::Failed;
    });
    return dialog;
}

std::unique_ptr<frm21PrintFile> Frm09UpDate::newPrintDialog()
{
    return std::make_unique<frm21PrintFile>(m_session, shownEntries(),
                                            Paper::registerColumns(m_session.RegisterList), this);
}

void Frm09UpDate::cmdAddData_Click()
{
    // The window may be gone when the dialog returns; the fill runs only if it still exists and
    // the dialog was accepted.
    const QPointer<Frm09UpDate> alive(this);
    if (runDialog(newAddDialog()) == QDialog::Accepted && alive)
        Fill_Grid();
}

EntryId Frm09UpDate::chosenEntry()
{
    // An empty grid is reported to the user and gives NoEntry.
    if (!hasDataRows()) {
        Mmsg(Messages::EmptyTable, MessageButtons::OK, this);
        return NoEntry;
    }
    // Only a row the user chose; the heading row holds no entry.
    if (GridData->row() < 1)
        return NoEntry;
    bool ok = false;
    const EntryId id = GridData->textMatrix(GridData->row(), IdColumn).toLongLong(&ok);
    // An id cell that does not parse, or parses as negative, gives NoEntry.
    return ok && id >= 0 ? id : NoEntry;
}

void Frm09UpDate::cmdEditData_Click()
{
    const EntryId id = chosenEntry();
    if (id == NoEntry)
        return;
    // Recorded in the session before the dialog opens.
    m_session.RegisterRecordIndex = id;
    std::unique_ptr<frm11EditData> dialog = newEditDialog(id);
    if (!dialog) {
        // Another program removed it since the fill.
        Messages::tellNotDone(ChangeResult::Gone, this);
        Fill_Grid();
        return;
    }
    m_refill = false;
    const QPointer<Frm09UpDate> alive(this);
    // Refills after an accepted dialog, or after a save met a changed or gone entry, as long as
    // the window still exists.
    if ((runDialog(std::move(dialog)) == QDialog::Accepted || m_refill) && alive)
        Fill_Grid();
}

void Frm09UpDate::cmdDelData_Click()
{
    const EntryId id = chosenEntry();
    if (id == NoEntry)
        return;
    // The entry as the chosen row shows it: a delete never takes what the user did not see.
    const int row = GridData->row();
    // Built from the row's own cells and the identity already read, so the store gets the entry
    // exactly as the grid showed it.
    const RegisterEntry seen{id, GridData->textMatrix(row, NumberColumn),
                             GridData->textMatrix(row, NameColumn), GridData->textMatrix(row, GroupColumn)};
    // The confirmation names the entry by number, then name; without a store the result is Failed.
    if (Messages::confirmDelete(this, seen.number + u' ' + seen.name))
        Messages::tellNotDone(m_session.store
                                  ? m_session.store->registers().remove(m_session.RegisterList, seen)
                                  : ChangeResult::Failed,
                              this);
    // The grid refills after every attempt, confirmed or not.
    Fill_Grid();
}

void Frm09UpDate::cmdPrint_Click()
{
    if (!hasDataRows()) {
        Mmsg(Messages::EmptyTable, MessageButtons::OK, this);
        return;
    }
    // The print dialog gets the grid's rows in their shown order and the columns for the current
    // register.
    runDialog(newPrintDialog());
}

void Frm09UpDate::cmdImport_Click()
{
    // Imports into the register on show.
    const auto target = m_session.RegisterList == RegisterKind::Lines ? Exchange::ImportTarget::Lines
                                                                      : Exchange::ImportTarget::Extensions;
    if (ExchangeActions::importFile(this, m_session.store.get(), target))
        Fill_Grid();
}

void Frm09UpDate::cmdExport_Click()
{
    if (!hasDataRows()) {
        Mmsg(Messages::EmptyTable, MessageButtons::OK, this);
        return;
    }
    QMenu *menu = ExchangeActions::exportMenu(cmdExport, false);
    const QAction *chosen = menu->exec(cmdExport->mapToGlobal(QPoint(0, cmdExport->height())));
    menu->deleteLater();
    if (!chosen)
        return;
    const auto format = ExchangeActions::Format(chosen->data().toInt());
    // Exports what the grid shows, in its current sort order, not a fresh read of the store.
    const QList<RegisterEntry> entries = shownEntries();
    const RegisterKind kind = m_session.RegisterList;
    // The suggested base name follows the register: lines or extensions.
    ExchangeActions::saveAs(
        this, format, kind == RegisterKind::Lines ? QStringLiteral("lines") : QStringLiteral("extensions"),
        [&](const QString &path) {
            return ExchangeActions::registerDocuments(this, format, kind, entries, path);
        });
}

QList<RegisterEntry> Frm09UpDate::shownEntries() const
{
    QList<RegisterEntry> entries;
    entries.reserve(GridData->rows() - 1);
    for (int row = 1; row < GridData->rows(); ++row) {
        // Rows are read from 1, below the heading; the id cell is turned back into a number.
        entries.append({GridData->textMatrix(row, IdColumn).toLongLong(),
                        GridData->textMatrix(row, NumberColumn), GridData->textMatrix(row, NameColumn),
                        GridData->textMatrix(row, GroupColumn)});
    }
    return entries;
}

void Frm09UpDate::paintEvent(QPaintEvent *)
{
    // Look paints the window's background over its whole rect, as in the phone book window.
    QPainter painter(this);
    Look::paintChildWindow(painter, rect());
}
