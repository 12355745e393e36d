/*
 * Shows one of two registers, extensions or outside lines, in a grid over a RegisterModel, and
 * sends add, edit, delete, print, import and export through the session's store. cmdList_Click
 * switches the list: it records the kind in the session's RegisterList, relabels the number
 * heading, resets the column widths and calls Fill_Grid. Fill_Grid reads every entry of that kind
 * from the store, then showStoreState sets the buttons and the server line. Grid row 0 is the
 * heading, so model row r is grid row r + 1 wherever the two meet. After a dialog saves,
 * showStored updates only the one row, falling back to a full refill when the entry cannot be read
 * or placed.
 */
#include "windows/registers/RegisterWindow.h"

#include "domain/DialText.h"
#include "widgets/Grid.h"
#include "widgets/Look.h"
#include "widgets/MessageDialog.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"
#include "windows/Messages.h"
#include "windows/RowKeys.h"
#include "windows/RunDialog.h"
#include "windows/Session.h"
#include "windows/exchange/ExchangeActions.h"
#include "windows/registers/AddRegisterEntryDialog.h"
#include "windows/registers/EditRegisterEntryDialog.h"
#include "windows/registers/RegisterPrintDialog.h"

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

RegisterWindow::RegisterWindow(Session &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("Frm09UpDate"));
    setWindowTitle(QStringLiteral("PBX QUILLET"));
    setFixedSize(tw(15270), tw(7950));

    const std::array<QString, 2> switches{QStringLiteral("רשימת שלוחות"), QStringLiteral("רשימת קווים")};
    for (int i = 0; i < 2; ++i) {
        cmdList[i] = Look::textButton(this, i == 0 ? "cmdList_0" : "cmdList_1", switches[i],
                                      twRect(12720, 600 + 600 * i, 2160, 495));
        // Index 0 shows the extensions and index 1 the lines; cmdList_Click relies on that order.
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
    Label1_0->setBuddy(Text1);
    connect(Text1, &QLineEdit::textChanged, this, &RegisterWindow::Text1_Change);

    GridData = new Grid(this);
    GridData->setObjectName(QStringLiteral("GridData"));
    GridData->setGeometry(twRect(240, 600, 12240, 6120));
    GridData->setFont(Look::arial(12));
    GridData->setLayoutDirection(Qt::RightToLeft);
    m_entries = new RegisterModel(this);
    GridData->setModel(m_entries);
    GridData->setCols(ColumnCount);
    // The name column takes the grid's width the number and the department
    // leave; a name wider still is elided on its one line (the tooltip shows
    // it whole). The printout keeps its own widths.
    GridData->setWordWrap(false);
    // A value such as "*972…" is drawn in the order it is dialled, and a
    // Latin name with a number ("Room 12") in its own order, as on paper.
    for (const int column : {NumberColumn, NameColumn, GroupColumn})
        GridData->setDrawnForm(column, isolateCodes);
    connect(GridData, &Grid::cellClicked, this, &RegisterWindow::GridData_Click);
    // The grid's row keys get the same edit and delete paths as the buttons.
    new RowKeys(
        GridData, [this] { cmdEditData_Click(); }, [this] { cmdDelData_Click(); });

    // Below the grid, from right to left.
    cmdAddData =
        Look::textButton(this, "cmdAddData", QStringLiteral("הוספה"), twRect(10545, 6960, 1935, 495));
    cmdEditData =
        Look::textButton(this, "cmdEditData", QStringLiteral("עריכה"), twRect(8490, 6960, 1935, 495));
    cmdDelData = Look::textButton(this, "cmdDelData", QStringLiteral("מחיקה"), twRect(6435, 6960, 1935, 495));
    cmdPrint = Look::textButton(this, "cmdPrint", QStringLiteral("הדפסה"), twRect(4380, 6960, 1935, 495));
    connect(cmdAddData, &QAbstractButton::clicked, this, &RegisterWindow::cmdAddData_Click);
    connect(cmdEditData, &QAbstractButton::clicked, this, &RegisterWindow::cmdEditData_Click);
    connect(cmdDelData, &QAbstractButton::clicked, this, &RegisterWindow::cmdDelData_Click);
    connect(cmdPrint, &QAbstractButton::clicked, this, &RegisterWindow::cmdPrint_Click);
    cmdImport = Look::textButton(this, "cmdImport", QStringLiteral("ייבוא…"), twRect(2325, 6960, 1935, 495));
    cmdExport = Look::textButton(this, "cmdExport", QStringLiteral("ייצוא…"), twRect(270, 6960, 1935, 495));
    connect(cmdImport, &QAbstractButton::clicked, this, &RegisterWindow::cmdImport_Click);
    connect(cmdExport, &QAbstractButton::clicked, this, &RegisterWindow::cmdExport_Click);

    lblServer = new QLabel(this);
    lblServer->setObjectName(QStringLiteral("lblServer"));
    lblServer->setGeometry(twRect(240, 7470, 12240, 420));
    lblServer->setFont(Look::arial(10, true));
    lblServer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblServer->setLayoutDirection(Qt::RightToLeft);
    lblServer->setStyleSheet(QStringLiteral("color: #b00000"));
    lblServer->hide();

    // This first switch also does the first fill, so it must follow the creation of every widget
    // that showStoreState touches, the buttons and lblServer among them.
    cmdList_Click(0);
    // Checked once, when the window is built.
    cmdPrint->setEnabled(HasPrinters());
}

RegisterWindow::~RegisterWindow() = default;

bool RegisterWindow::HasPrinters()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void RegisterWindow::cmdList_Click(int index)
{
    for (PictureButton *button : cmdList)
        button->setFaceColor(Qt::white);
    cmdList[index]->setFaceColor(Look::HoverOrange);
    m_entries->setNumberHeading(index == 0 ? QStringLiteral("שלוחה מס") : QStringLiteral("קו מס"));
    // Fill_Grid, the dialogs, import and export all read this kind from the session, so it must be
    // set before the fill below.
    m_session.RegisterList = index == 1 ? RegisterKind::Lines : RegisterKind::Extensions;
    GridData->setAccessibleName(cmdList[index]->text());
    SetGridLayout();
    Fill_Grid();
}

void RegisterWindow::SetGridLayout()
{
    GridData->setCols(ColumnCount);
    // Indexed by column, in the model's column order.
    const std::array<int, ColumnCount> widths{1550, 3650, 3650};
    for (int col = 0; col < ColumnCount; ++col)
        GridData->setColWidth(col, widths[col]);
    GridData->setStretchCol(NameColumn);
    // The headings' texts, fonts and alignments, and the cells' alignments, are the model's.
}

void RegisterWindow::Fill_Grid()
{
    int read = 0;
    const RegisterKind kind = m_session.RegisterList;
    m_entries->fill([&](const std::function<void(RegisterEntry &)> &each) {
        // With no store the filler returns false and reads nothing.
        return m_session.store && m_session.store->registers().forEachEntry(kind, [&](RegisterEntry &entry) {
            // Keep the window painting through a long read, without taking
            // clicks; the grid shows the entries it had until the read ends.
            if (++read % RecordsPerEventRun == 0)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            each(entry);
        });
    });
    // The cursor goes to the heading row, so after any fill no entry is chosen and chosenRow
    // returns -1 until the user picks a row.
    GridData->setCurrentCell(0, NumberColumn);
    showStoreState();
}

void RegisterWindow::refill()
{
    // The cursor on the heading row, grid row 0, means nothing is chosen, giving NoEntry.
    const EntryId id = GridData->row() >= 1 ? m_entries->id(GridData->row() - 1) : NoEntry;
    // The scroll position is kept so that, when the chosen entry is gone, the view stays where it
    // was, but only if the grid still has that many rows.
    const int top = GridData->topRow();
    Fill_Grid();
    if (id != NoEntry && selectEntryRow(id))
        return;
    if (top < GridData->rows())
        GridData->setTopRow(top);
}

void RegisterWindow::showStoreState()
{
    // With no store at all the editing buttons stay enabled.
    const bool mayChange = !m_session.store || m_session.store->rights().registers;
    for (PictureButton *button : {cmdAddData, cmdEditData, cmdDelData, cmdImport}) {
        button->setEnabled(mayChange);
        button->setToolTip(mayChange ? QString() : Messages::AdminOnly);
    }
    const QString reason = m_session.store ? m_session.store->unreachable() : QString();
    // The server's own words, their first line, shortened to fit and kept
    // left to right inside the Hebrew line; the whole reason is the tooltip.
    QString text;
    // The waiting notice is shown as it stands, without the unreachable prefix.
    if (reason == WaitingFile::WaitingMessage) {
        text = reason;
    } else if (!reason.isEmpty()) {
        const QString prefix = Messages::ServerUnreachable + QStringLiteral(": ");
        const QFontMetrics metrics(lblServer->font());
        // Only the first line of the reason, with its spacing simplified, elided to the label's
        // width less the prefix and a 20-pixel margin: a 600-pixel label with a 150-pixel prefix
        // leaves 430 pixels for the words.
        const QString words = metrics.elidedText(reason.section(u'\n', 0, 0).simplified(), Qt::ElideRight,
                                                 lblServer->width() - metrics.horizontalAdvance(prefix) - 20);
        text = prefix + QChar(0x2066) + words + QChar(0x2069);
    }
    lblServer->setText(text);
    lblServer->setToolTip(reason);
    // The line takes room only while there is a reason, which stays whole in the tooltip.
    lblServer->setVisible(!reason.isEmpty());
}

void RegisterWindow::showEntry(RegisterKind kind, EntryId id)
{
    // Switching lists refills the grid, so the row is sought only after the switch.
    if (kind != m_session.RegisterList)
        cmdList_Click(kind == RegisterKind::Lines ? 1 : 0);
    // Another program may have added it since the fill.
    if (!selectEntryRow(id)) {
        Fill_Grid();
        selectEntryRow(id);
    }
}

bool RegisterWindow::selectEntryRow(EntryId id)
{
    const int row = m_entries->rowOf(id);
    if (row < 0)
        return false;
    // chooseRow takes a grid row, and the heading sits at row 0.
    GridData->chooseRow(row + 1);
    return true;
}

bool RegisterWindow::hasDataRows() const
{
    return m_entries->rowCount() > 0;
}

void RegisterWindow::GridData_Click(int row, int)
{
    // Only a click on the heading row sorts, and only when there are entries.
    if (!hasDataRows() || row != 0)
        return;
    GridData->sort(m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    // The direction flips after each sort; it starts out descending.
    m_descending = !m_descending;
}

void RegisterWindow::Text1_Change(const QString &text)
{
    const auto name = [this](qsizetype i) { return m_entries->name(int(i)); };
    // The first entry found is chosen, so edit and delete act on what the user found.
    if (const qsizetype found = firstStartingWith(m_entries->rowCount(), name, text); found >= 0) {
        GridData->chooseRow(int(found) + 1);
        // The found row is also scrolled to the top of the view.
        GridData->setTopRow(int(found) + 1);
    }
}

std::unique_ptr<AddRegisterEntryDialog> RegisterWindow::newAddDialog()
{
    auto dialog = std::make_unique<AddRegisterEntryDialog>(m_session.RegisterList, this);
    dialog->setSave([this](const RegisterEntry &entry) {
        if (!m_session.store)
            return RegisterEntryForm::Failed;
        // The store writes the new entry's identity into m_added, which cmdAddData_Click reads
        // once the dialog closes.
        switch (m_session.store->registers().add(m_session.RegisterList, entry, &m_added)) {
        case RegisterStore::AddResult::Added:
            return RegisterEntryForm::Saved;
        case RegisterStore::AddResult::Duplicate:
            return RegisterEntryForm::Duplicate;
        case RegisterStore::AddResult::Failed:
            // Failed, and any result not listed here, falls through to report Failed.
            break;
        }
        return RegisterEntryForm::Failed;
    });
    return dialog;
}

std::unique_ptr<EditRegisterEntryDialog> RegisterWindow::newEditDialog(EntryId id)
{
    // The entry as stored now, whatever changed since the fill.
    const std::optional<RegisterEntry> stored =
        m_session.store ? m_session.store->registers().entry(m_session.RegisterList, id) : std::nullopt;
    if (!stored)
        return nullptr;
    auto dialog = std::make_unique<EditRegisterEntryDialog>(m_session.RegisterList, *stored, this);
    EditRegisterEntryDialog *form = dialog.get();
    // first holds the entry as the form began from and seen the version the store is known to
    // hold; both start as the stored entry. The lambda is mutable because a Changed result rebases
    // both for the next OK.
    dialog->setSave([this, form, first = *stored, seen = *stored](const RegisterEntry &entry) mutable {
        RegisterStore &registers = m_session.store->registers();
        // Only what the user changed goes over another desk's change.
        switch (registers.update(m_session.RegisterList, seen, FieldMerge::merge(first, entry, seen))) {
        case ChangeResult::Done:
            return RegisterEntryForm::Saved;
        case ChangeResult::Changed:
            // The user has been told which fields the other program changed and
            // keeps the input: another OK writes the fields the user changed
            // over what is stored now.
            if (const auto now = registers.entry(m_session.RegisterList, seen.id)) {
                // After this, a new OK compares against the latest stored version instead of the
                // stale one.
                first = form->takeStored(first, seen, *now);
                seen = *now;
            }
            // m_refill tells cmdEditData_Click to refill the whole list once the dialog closes,
            // instead of updating the one row.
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

std::unique_ptr<RegisterPrintDialog> RegisterWindow::newPrintDialog()
{
    // The entries are copied in the grid's current order, and the columns depend on which list is
    // shown.
    return std::make_unique<RegisterPrintDialog>(m_session, shownEntries(),
                                                 Paper::registerColumns(m_session.RegisterList), this);
}

void RegisterWindow::cmdAddData_Click()
{
    // Reset so that a cancelled or failed add leaves no identity from an earlier add.
    m_added = NoEntry;
    // The window may be destroyed while the modal dialog runs; alive turns null then and nothing
    // more is touched.
    const QPointer<RegisterWindow> alive(this);
    if (runDialog(newAddDialog()) == QDialog::Accepted && alive && m_added != NoEntry)
        showStored(m_added, true);
}

void RegisterWindow::showStored(EntryId id, bool added)
{
    const std::optional<RegisterEntry> stored =
        m_session.store ? m_session.store->registers().entry(m_session.RegisterList, id) : std::nullopt;
    if (!stored) {
        Fill_Grid();
        return;
    }
    // insert and replace give the model row, or a negative value when the entry cannot be placed.
    const int row = added ? m_entries->insert(*stored) : m_entries->replace(*stored);
    if (row < 0) {
        Fill_Grid();
        selectEntryRow(id);
        return;
    }
    // The row is known: no search through the register for it.
    GridData->chooseRow(row + 1);
}

int RegisterWindow::chosenRow()
{
    if (!hasDataRows()) {
        Mmsg(Messages::EmptyTable, MessageButtons::OK, this);
        return -1;
    }
    // Only a row the user chose; the heading row holds no entry.
    if (GridData->row() < 1 || GridData->row() > m_entries->rowCount())
        return -1;
    return GridData->row() - 1;
}

void RegisterWindow::cmdEditData_Click()
{
    const int row = chosenRow();
    if (row < 0)
        return;
    const EntryId id = m_entries->id(row);
    m_recordIndex = id;
    std::unique_ptr<EditRegisterEntryDialog> dialog = newEditDialog(id);
    if (!dialog) {
        // Another program removed it since the fill.
        Messages::tellNotDone(ChangeResult::Gone, this);
        Fill_Grid();
        return;
    }
    // Cleared before the dialog runs, because only its save callback sets it.
    m_refill = false;
    const QPointer<RegisterWindow> alive(this);
    const int result = runDialog(std::move(dialog));
    if (!alive)
        return;
    // A refill takes precedence over the one-row update, even when the dialog was accepted.
    if (m_refill)
        Fill_Grid();
    else if (result == QDialog::Accepted)
        showStored(id, false);
}

void RegisterWindow::cmdDelData_Click()
{
    const int row = chosenRow();
    if (row < 0)
        return;
    // The entry the chosen row shows: a delete never takes what the user did not see.
    const RegisterEntry seen = m_entries->entry(row);
    // The question names the entry by number and name; with no store the outcome reported is
    // Failed.
    if (Messages::confirmDelete(this, seen.number + u' ' + seen.name))
        Messages::tellNotDone(m_session.store
                                  ? m_session.store->registers().remove(m_session.RegisterList, seen)
                                  : ChangeResult::Failed,
                              this);
    // What others changed meanwhile shows too.
    Fill_Grid();
}

void RegisterWindow::cmdPrint_Click()
{
    // An empty list opens no print dialog; the user is told instead.
    if (!hasDataRows()) {
        Mmsg(Messages::EmptyTable, MessageButtons::OK, this);
        return;
    }
    runDialog(newPrintDialog());
}

void RegisterWindow::cmdImport_Click()
{
    const auto target = m_session.RegisterList == RegisterKind::Lines ? Exchange::ImportTarget::Lines
                                                                      : Exchange::ImportTarget::Extensions;
    // The grid refills only when importFile reports true.
    if (ExchangeActions::importFile(this, m_session.store.get(), target))
        Fill_Grid();
}

void RegisterWindow::cmdExport_Click()
{
    if (!hasDataRows()) {
        Mmsg(Messages::EmptyTable, MessageButtons::OK, this);
        return;
    }
    QMenu *menu = ExchangeActions::exportMenu(cmdExport, false);
    // The menu opens under the button's lower-left corner; exec blocks and gives null when the
    // menu is dismissed.
    const QAction *chosen = menu->exec(cmdExport->mapToGlobal(QPoint(0, cmdExport->height())));
    // A menu is built for each click, so each one is released afterwards.
    menu->deleteLater();
    if (!chosen)
        return;
    // The chosen action carries its format as an integer in its data.
    const auto format = ExchangeActions::Format(chosen->data().toInt());
    // The list is taken now, in the grid's order, so the file holds what was on show.
    const QList<RegisterEntry> entries = shownEntries();
    const RegisterKind kind = m_session.RegisterList;
    ExchangeActions::saveAs(
        this, format, kind == RegisterKind::Lines ? QStringLiteral("lines") : QStringLiteral("extensions"),
        [&](const QString &path) {
            return ExchangeActions::registerDocuments(this, format, kind, entries, path);
        });
}

QList<RegisterEntry> RegisterWindow::shownEntries() const
{
    return m_entries->entries();
}

void RegisterWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The window draws its own frame and background over its whole rectangle.
    Look::paintChildWindow(painter, rect());
}
