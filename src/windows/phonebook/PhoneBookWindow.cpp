/*
 * Shows the phone book: a name list over PhoneBookModel, a search box that selects as the user
 * types, five detail labels, and buttons to add, edit, delete, import and export. Fill_listB loads
 * only names from the session's store. Choosing a row reads that whole entry afresh into m_shown
 * and the labels, and announceDetails copies them into the list's accessible description. The
 * entry dialog's save callback merges the user's edits over the stored entry and sets m_refill on
 * any result but Done. Afterwards showStored changes just the one row, or Fill_listB reloads
 * everything; QPointer guards check the window outlived each dialog.
 */
#include "windows/phonebook/PhoneBookWindow.h"

#include "widgets/FittedItemDelegate.h"
#include "widgets/Look.h"
#include "widgets/MessageDialog.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"
#include "windows/Messages.h"
#include "windows/RowKeys.h"
#include "windows/RunDialog.h"
#include "windows/Session.h"
#include "windows/TypingLimit.h"

#include "storage/FieldMerge.h"
#include "storage/WaitingFile.h"
#include "windows/exchange/ExchangeActions.h"
#include "windows/phonebook/PhoneBookEntryDialog.h"
#include "windows/phonebook/PhoneBookModel.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>

namespace {

// Makes a right-to-left label at a fixed place, as plain text, so a stored value that looks like
// markup is shown as typed rather than rendered.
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

PhoneBookWindow::PhoneBookWindow(Session &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("frm13Book"));
    setFixedSize(tw(15360), tw(7890));

    Label2 = detailLabel(this, QStringLiteral("Label2"), QStringLiteral("רשימת השמות"),
                         twRect(11520, 540, 3360, 375), true);
    Label2->setAlignment(Qt::AlignCenter);
    m_entries = new PhoneBookModel(this);
    List1 = new QListView(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setModel(m_entries);
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List1->setGeometry(twRect(11520, 960, 3360, 4800));
    List1->setFont(Look::arial(12));
    List1->setLayoutDirection(Qt::RightToLeft);
    // With single selection, selectedEntry only ever has one index to read, and setting the
    // current index also selects that row.
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setUniformItemSizes(true);
    // A long name is shown whole in a smaller font, never cut at the edge.
    List1->setItemDelegate(new FittedItemDelegate(List1));
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // selectionModel() exists only once setModel has run, so this connection must follow it; any
    // change of selection, by click, key or code, shows the chosen entry's details.
    connect(List1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PhoneBookWindow::List1_Click);

    auto *searchFrame = new QFrame(this);
    searchFrame->setObjectName(QStringLiteral("searchFrame"));
    searchFrame->setFrameShape(QFrame::Box);
    searchFrame->setGeometry(twRect(11520, 5880, 3360, 1140));
    Label1 = detailLabel(searchFrame, QStringLiteral("Label1"), QStringLiteral("חיפוש שם"),
                         twRect(60, 60, 3240, 375), true);
    Label1->setAlignment(Qt::AlignCenter);
    txtSerch = Look::entryBox(searchFrame, "txtSerch", 20, twRect(120, 540, 3120, 420));
    // Each caption's shortcut moves focus to the box or list beside it.
    Label1->setBuddy(txtSerch);
    Label2->setBuddy(List1);
    List1->setAccessibleName(Label2->text());
    TypingLimit::set(txtSerch, 20);
    connect(txtSerch, &QLineEdit::textChanged, this, &PhoneBookWindow::txtSerch_Change);

    // Caption i goes with the entry's field i + 1 (see List1_Click); field 0 is not among the
    // details.
    const std::array<QString, 5> captions{QStringLiteral("טלפון 1"), QStringLiteral("טלפון 2"),
                                          QStringLiteral("כתובת"), QStringLiteral("דואר אלקטרוני"),
                                          QStringLiteral("הערה")};
    for (int i = 0; i < 5; ++i) {
        // Detail rows stand 1020 apart: for i = 2 the caption's top is 2640 and its box starts 360
        // lower, at 3000.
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
        QPalette palette = lblLeft[i]->palette();
        palette.setColor(QPalette::Window, Qt::white);
        lblLeft[i]->setPalette(palette);
        // Each detail read with its caption.
        LblPr[i]->setBuddy(lblLeft[i]);
        lblLeft[i]->setAccessibleName(captions[i]);
    }

    // Below the details, from right to left.
    cmdAddData = Look::textButton(this, "cmdAddData", QStringLiteral("הוספה"), twRect(8985, 6600, 1935, 495));
    cmdEditData =
        Look::textButton(this, "cmdEditData", QStringLiteral("עריכה"), twRect(6930, 6600, 1935, 495));
    cmdDelData = Look::textButton(this, "cmdDelData", QStringLiteral("מחיקה"), twRect(4875, 6600, 1935, 495));
    connect(cmdAddData, &QAbstractButton::clicked, this, &PhoneBookWindow::cmdAddData_Click);
    connect(cmdEditData, &QAbstractButton::clicked, this, &PhoneBookWindow::cmdEditData_Click);
    connect(cmdDelData, &QAbstractButton::clicked, this, &PhoneBookWindow::cmdDelData_Click);
    cmdImport = Look::textButton(this, "cmdImport", QStringLiteral("ייבוא…"), twRect(2820, 6600, 1935, 495));
    cmdExport = Look::textButton(this, "cmdExport", QStringLiteral("ייצוא…"), twRect(765, 6600, 1935, 495));
    connect(cmdImport, &QAbstractButton::clicked, this, &PhoneBookWindow::cmdImport_Click);
    connect(cmdExport, &QAbstractButton::clicked, this, &PhoneBookWindow::cmdExport_Click);
    // RowKeys gets the list and two callbacks, the edit handler first and the delete handler
    // second.
    new RowKeys(
        List1, [this] { cmdEditData_Click(); }, [this] { cmdDelData_Click(); });

    lblServer = new QLabel(this);
    lblServer->setObjectName(QStringLiteral("lblServer"));
    lblServer->setGeometry(twRect(765, 7200, 14115, 420));
    lblServer->setFont(Look::arial(10, true));
    lblServer->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    // Hidden until a fill cannot read the store and the store gives a reason.
    lblServer->hide();

    // Filling first and then making row 0 current fires selectionChanged, so the first entry's
    // details show when the window opens; an empty book leaves them blank.
    Fill_listB();
    if (m_entries->rowCount() > 0)
        List1->setCurrentIndex(m_entries->index(0));
}

PhoneBookWindow::~PhoneBookWindow() = default;

void PhoneBookWindow::Fill_listB()
{
    // Details and m_shown are dropped before the reload, so nothing stays on show for an entry
    // that may be gone, and a later delete cannot reuse a stale m_shown.
    for (QLabel *label : lblLeft)
        label->clear();
    m_shown.reset();
    announceDetails();
    m_entries->clear();
    // The list shows names only: the other fields are read when an entry is chosen.
    QList<PhoneBookName> names;
    // With no store, or when names() fails, the list stays empty; the status line appears only
    // when the store has a reason to give.
    if (!m_session.store || !m_session.store->phoneBook().names(&names)) {
        // A shared server out of reach says so in the window's status line,
        // never in an entry's field.
        if (m_session.store && !m_session.store->unreachable().isEmpty()) {
            const QString reason = m_session.store->unreachable();
            // The waiting message is shown as it is; any other reason becomes the general
            // unreachable message, the reason itself going to the tooltip.
            lblServer->setText(reason == WaitingFile::WaitingMessage ? reason : Messages::ServerUnreachable);
            lblServer->setToolTip(m_session.store->unreachable());
            lblServer->show();
        }
        return;
    }
    // A successful read hides any earlier unreachable notice.
    lblServer->hide();
    m_entries->setNames(std::move(names));
}

// Tries the current list, then refills once and tries again; if the second try misses too, the
// refilled list stays with nothing chosen.
void PhoneBookWindow::showEntry(EntryId id)
{
    // Another program may have added it since the fill.
    if (!selectEntry(id)) {
        Fill_listB();
        selectEntry(id);
    }
}

bool PhoneBookWindow::selectEntry(EntryId id)
{
    const int row = m_entries->rowOf(id);
    if (row < 0)
        return false;
    // On this single-selection list, setting the current index also selects the row, which runs
    // List1_Click and reads the entry's details.
    List1->setCurrentIndex(m_entries->index(row));
    List1->scrollTo(m_entries->index(row), QAbstractItemView::PositionAtCenter);
    return true;
}

void PhoneBookWindow::cmdImport_Click()
{
    // The list reloads only when importFile reports true; otherwise it stays as it was.
    if (ExchangeActions::importFile(this, m_session.store.get(), Exchange::ImportTarget::PhoneBook))
        Fill_listB();
}

void PhoneBookWindow::cmdExport_Click()
{
    QList<PhoneBookEntry> entries;
    // Export works on whole entries read afresh, not on the names in the list: no store gives
    // NoDataFile, while a failed read or an empty book gives EmptyTable.
    if (!m_session.store || !m_session.store->phoneBook().entries(&entries) || entries.isEmpty()) {
        Mmsg(m_session.store ? Messages::EmptyTable : Messages::NoDataFile, MessageButtons::OK, this);
        return;
    }
    QMenu *menu = ExchangeActions::exportMenu(cmdExport, true);
    // The menu opens just below the button; exec returns null when the user dismisses it.
    const QAction *chosen = menu->exec(cmdExport->mapToGlobal(QPoint(0, cmdExport->height())));
    menu->deleteLater();
    if (!chosen)
        return;
    // Each menu action carries its Format as an int in its data.
    const auto format = ExchangeActions::Format(chosen->data().toInt());
    if (format == ExchangeActions::Format::VCardChosen) {
        // A single vCard takes only the selected entry, looked up among the fresh entries by
        // identity; a selection whose entry is no longer stored gets the same message as no
        // selection.
        const EntryId id = selectedEntry();
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [id](const PhoneBookEntry &e) { return e.id == id; });
        if (it == entries.end()) {
            Mmsg(QStringLiteral("יש לבחור שם ברשימה"), MessageButtons::OK, this);
            return;
        }
        entries = {*it};
    }
    // In the list's order: by name.
    PhoneBookRules::sortByName(&entries);
    // The suggested base name is contact for a single chosen vCard and phonebook otherwise.
    ExchangeActions::saveAs(this, format,
                            entries.size() == 1 && format == ExchangeActions::Format::VCardChosen
                                ? QStringLiteral("contact")
                                : QStringLiteral("phonebook"),
                            [&](const QString &path) {
                                return ExchangeActions::phoneBookDocuments(this, format, entries, path);
                            });
}

EntryId PhoneBookWindow::selectedEntry() const
{
    const QModelIndexList selected = List1->selectionModel()->selectedIndexes();
    // Reads the first selected index only; in single selection there is at most one.
    return selected.isEmpty() ? NoEntry : m_entries->id(selected.first().row());
}

void PhoneBookWindow::List1_Click()
{
    const EntryId id = selectedEntry();
    // A cleared selection, as after a fill or a save, leaves the already cleared details alone;
    // without a store nothing is read.
    if (id == NoEntry || !m_session.store)
        return;
    // Read afresh: another program may have changed the entry since the fill.
    m_shown = m_session.store->phoneBook().entry(id);
    for (int i = 0; i < 5; ++i) {
        // When the entry is gone, m_shown is empty and every label is cleared; otherwise caption i
        // shows field i + 1.
        QString text = m_shown ? m_shown->fields[i + 1] : QString();
        // Stored CR LF pairs become single LF line breaks in the label.
        lblLeft[i]->setText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    // Runs after the labels change so the description matches them.
    announceDetails();
}

void PhoneBookWindow::announceDetails()
{
    // The details change beside the list: a screen reader on the list hears
    // them as the list's description.
    QStringList details;
    // Only filled details are read out, each as caption, colon, value, joined by commas: an entry
    // with just two phone numbers gives two parts.
    for (int i = 0; i < 5; ++i) {
        if (!lblLeft[i]->text().isEmpty())
            details << LblPr[i]->text() + QStringLiteral(": ") + lblLeft[i]->text();
    }
    List1->setAccessibleDescription(details.join(QStringLiteral(", ")));
}

void PhoneBookWindow::txtSerch_Change(const QString &text)
{
    // An empty box or an empty list changes nothing, so clearing the search keeps the current
    // choice.
    if (m_entries->rowCount() == 0 || text.isEmpty())
        return;
    const auto name = [this](qsizetype i) { return m_entries->name(int(i)); };
    // The first name starting with the typed text becomes current, which selects it and shows its
    // details.
    if (const qsizetype found = firstStartingWith(m_entries->rowCount(), name, text); found >= 0)
        List1->setCurrentIndex(m_entries->index(int(found)));
}

std::unique_ptr<PhoneBookEntryDialog> PhoneBookWindow::newEntryDialog(EntryId id)
{
    // Without an identity, stored stays empty and the dialog opens blank for a new entry.
    std::optional<PhoneBookEntry> stored;
    if (id != NoEntry) {
        // The entry as stored now, whatever changed since the fill.
        stored = m_session.store ? m_session.store->phoneBook().entry(id) : std::nullopt;
        // Null means the entry is no longer stored; the caller tells the user.
        if (!stored)
            return nullptr;
    }
    auto dialog = std::make_unique<PhoneBookEntryDialog>(stored, this);
    PhoneBookEntryDialog *form = dialog.get();
    // first is the entry as the dialog opened it and seen the latest stored version known; mutable
    // lets both move on when an OK meets another program's change, so the next OK merges against
    // what is stored then.
    dialog->setSave([this, form, first = stored, seen = stored](const PhoneBookEntry &entry) mutable {
        if (!m_session.store)
            return ChangeResult::Failed;
        PhoneBookStore &book = m_session.store->phoneBook();
        if (!seen)
            return book.add(entry, &m_added) ? ChangeResult::Done : ChangeResult::Failed;
        // Only what the user changed goes over another desk's change.
        const ChangeResult result = book.update(*seen, FieldMerge::merge(*first, entry, *seen));
        if (result == ChangeResult::Changed) {
            // The user is told which fields the other program changed and keeps
            // the input: another OK writes the fields the user changed over
            // what is stored now.
            if (auto now = book.entry(seen->id)) {
                // takeStored shows the user which fields changed and returns the base for the next
                // merge; if the entry can no longer be read, first and seen stay as they were.
                first = form->takeStored(*first, *seen, *now);
                seen = std::move(now);
            }
        }
        // Changed, Gone or Failed all mark the list for a refill when the dialog closes.
        if (result != ChangeResult::Done)
            m_refill = true;
        return result;
    });
    return dialog;
}

void PhoneBookWindow::cmdAddData_Click()
{
    // NoEntry in m_recordIndex tells readers of BookRecordIndex that the dialog adds; m_added is
    // reset so a cancelled or failed add passes NoEntry to showStored.
    m_recordIndex = NoEntry;
    m_added = NoEntry;
    const QPointer<PhoneBookWindow> alive(this);
    // The window may be destroyed while the dialog runs; alive is then null and nothing more is
    // touched.
    if (runDialog(newEntryDialog(NoEntry)) == QDialog::Accepted && alive)
        showStored(m_added, true);
}

void PhoneBookWindow::showStored(EntryId id, bool added)
{
    // As after a fill, nothing is chosen: the list changes by the one entry.
    for (QLabel *label : lblLeft)
        label->clear();
    m_shown.reset();
    announceDetails();
    // With the selection cleared, the details stay empty until the user chooses again.
    List1->selectionModel()->clear();
    if (id == NoEntry)
        return; // nothing was stored
    const std::optional<PhoneBookEntry> stored =
        m_session.store ? m_session.store->phoneBook().entry(id) : std::nullopt;
    // A new entry is inserted in name order; an edited one moves to where its name now belongs. An
    // unreadable entry, or a replace that finds no row (-1), falls back to a full refill.
    if (!stored || (added ? m_entries->insert(*stored) : m_entries->replace(*stored)) < 0)
        Fill_listB();
}

void PhoneBookWindow::cmdEditData_Click()
{
    const EntryId id = selectedEntry();
    if (id == NoEntry)
        return;
    // Marks the entry under edit for BookRecordIndex.
    m_recordIndex = id;
    std::unique_ptr<PhoneBookEntryDialog> dialog = newEntryDialog(id);
    if (!dialog) {
        // Another program removed it since the fill.
        Messages::tellNotDone(ChangeResult::Gone, this);
        Fill_listB();
        return;
    }
    // Reset before the dialog, so only this dialog's save results can ask for a refill.
    m_refill = false;
    const QPointer<PhoneBookWindow> alive(this);
    const int result = runDialog(std::move(dialog));
    if (!alive)
        return;
    // A refill outranks the single-row update; a cancelled dialog with no conflict leaves the list
    // as it is.
    if (m_refill)
        Fill_listB();
    else if (result == QDialog::Accepted)
        showStored(id, false);
}

void PhoneBookWindow::cmdDelData_Click()
{
    const EntryId id = selectedEntry();
    if (id == NoEntry)
        return;
    // The entry as its details show it: a delete never takes what the user did not see.
    std::optional<PhoneBookEntry> seen = m_shown;
    // The shown details are reused only when they belong to this entry; otherwise the entry is
    // read now, and stays empty if it is gone.
    if (m_session.store && (!seen || seen->id != id))
        seen = m_session.store->phoneBook().entry(id);
    // With nothing readable, the confirmation uses the name in the list.
    const QString name = seen ? seen->name() : m_entries->name(m_entries->rowOf(id));
    if (!Messages::confirmDelete(this, name))
        return;
    // Without a store the result is Failed; with nothing readable it is Gone, and no remove is
    // tried.
    const ChangeResult result = !m_session.store ? ChangeResult::Failed
                                : seen           ? m_session.store->phoneBook().remove(*seen)
                                                 : ChangeResult::Gone;
    Messages::tellNotDone(result, this);
    // Any result but Done reloads the list, since the book no longer matches it.
    if (result != ChangeResult::Done) {
        Fill_listB();
        return;
    }
    // On success the details and selection are cleared and just the one row is removed, without
    // reading the store again.
    showStored(NoEntry, false);
    m_entries->remove(id);
}

void PhoneBookWindow::paintEvent(QPaintEvent *)
{
    // Look paints the window's background over its whole rect; the child widgets draw over it.
    QPainter painter(this);
    Look::paintChildWindow(painter, rect());
}
