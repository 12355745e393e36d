#pragma once

#include "domain/Entries.h"

#include <QWidget>

#include <array>
#include <memory>

class PictureButton;
class PhoneBookEntryDialog;
class QLabel;
class QLineEdit;
class QListView;
class PhoneBookModel;
struct Session;

// The phone book: names in alphabetical order, search while typing, the
// details of the chosen entry, and add, edit and delete.
class PhoneBookWindow : public QWidget {
    Q_OBJECT
public:
    explicit PhoneBookWindow(Session &session, QWidget *parent = nullptr);
    ~PhoneBookWindow() override;

    // Reloads the list from the store; nothing is selected afterwards.
    void Fill_listB();
    PhoneBookModel *entries() const { return m_entries; }
    // The entry to edit; NoEntry when the entry dialog adds.
    EntryId BookRecordIndex() const { return m_recordIndex; }
    // Selects the entry, its details shown and its name in view.
    void showEntry(EntryId id);

    // The entry dialog as the buttons open it, saving through the phone book's
    // store: for a new entry (NoEntry) or one stored now; null when that entry
    // is no longer stored.
    std::unique_ptr<PhoneBookEntryDialog> newEntryDialog(EntryId id);

    QLabel *Label2 = nullptr;
    // The names, over entries(); a row's identity is its PhoneBookModel::IdRole.
    QListView *List1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *txtSerch = nullptr;
    std::array<QLabel *, 5> LblPr{};
    std::array<QLabel *, 5> lblLeft{};
    QLabel *lblServer = nullptr; // says when the shared server cannot be reached
    PictureButton *cmdAddData = nullptr;
    PictureButton *cmdEditData = nullptr;
    PictureButton *cmdDelData = nullptr;
    // Left of the delete button: bringing entries in from a file (CSV or
    // vCard), and taking them out (CSV, vCard, directories for IP telephones).
    PictureButton *cmdImport = nullptr;
    PictureButton *cmdExport = nullptr;

public slots:
    void cmdAddData_Click();
    void cmdEditData_Click();
    void cmdDelData_Click();
    void cmdImport_Click();
    void cmdExport_Click();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Tells a screen reader the chosen entry's details.
    void announceDetails();
    void List1_Click();
    void txtSerch_Change(const QString &text);
    // The entry of the selected item, or NoEntry without a selection.
    EntryId selectedEntry() const;
    bool selectEntry(EntryId id);
    // Shows the entry (unless NoEntry) as stored now in its row, the list
    // with nothing chosen; refills when the entry cannot be read.
    void showStored(EntryId id, bool added);

    Session &m_session;
    PhoneBookModel *m_entries;
    EntryId m_recordIndex = NoEntry;
    EntryId m_added = NoEntry;             // the identity of the entry the add dialog stored
    std::optional<PhoneBookEntry> m_shown; // the entry whose details are on show
    // An edit found the entry changed or gone: the list refills when the dialog closes.
    bool m_refill = false;
};
