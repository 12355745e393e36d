#pragma once

#include "domain/Entries.h"
#include "windows/registers/RegisterModel.h"

#include <QWidget>

#include <array>
#include <memory>

class Grid;
class QLabel;
class QLineEdit;
class PictureButton;
class AddRegisterEntryDialog;
class EditRegisterEntryDialog;
class RegisterPrintDialog;
struct Session;

// The register of extensions and outside lines: one of the two in a sorted
// right-to-left grid over the entries themselves, with search by name, sorting
// by any column, and add, edit, delete and print. An add, an edit or a delete
// changes its one row.
class RegisterWindow : public QWidget {
    Q_OBJECT
public:
    explicit RegisterWindow(Session &session, QWidget *parent = nullptr);
    ~RegisterWindow() override;

    // True when the system lists at least one printer.
    static bool HasPrinters();

    // Refills the grid from the register on show, sorted by number.
    void Fill_Grid();
    // The entries the grid shows, in its order; the identity is their IdRole.
    RegisterModel *entries() const { return m_entries; }
    // The entry chosen for editing last; NoEntry before any.
    EntryId RegisterRecordIndex() const { return m_recordIndex; }
    // Fills again after others changed the register, keeping the chosen entry
    // chosen while it is still there.
    void refill();
    // Shows what the store allows now: the editing buttons need the right to
    // change the register; a line under them says when the server cannot be reached.
    void showStoreState();
    // Shows the list of kind with the entry's row selected and in view.
    void showEntry(RegisterKind kind, EntryId id);

    // The dialogs as the buttons open them, saving through the register's store.
    std::unique_ptr<AddRegisterEntryDialog> newAddDialog();
    // Null when the entry is no longer stored.
    std::unique_ptr<EditRegisterEntryDialog> newEditDialog(EntryId id);
    std::unique_ptr<RegisterPrintDialog> newPrintDialog();
    // The entries on show, in the grid's order: what export and print take.
    QList<RegisterEntry> shownEntries() const;
    // The direction the next heading click sorts in.
    bool sortDescending() const { return m_descending; }

    std::array<PictureButton *, 2> cmdList{};
    QLabel *Label1_0 = nullptr;
    QLineEdit *Text1 = nullptr;
    Grid *GridData = nullptr;
    PictureButton *cmdAddData = nullptr;
    PictureButton *cmdEditData = nullptr;
    PictureButton *cmdDelData = nullptr;
    PictureButton *cmdPrint = nullptr;
    QLabel *lblServer = nullptr;
    // Left of the print button: bringing entries in from a file, and taking
    // the list on show out (CSV, directories for IP telephones).
    PictureButton *cmdImport = nullptr;
    PictureButton *cmdExport = nullptr;

    // Grid columns: number, name, department; the entry's identity is RegisterModel::IdRole.
    enum Column {
        NumberColumn = RegisterModel::NumberColumn,
        NameColumn = RegisterModel::NameColumn,
        GroupColumn = RegisterModel::GroupColumn,
        ColumnCount = RegisterModel::ColumnCount
    };

public slots:
    void cmdList_Click(int index);
    void cmdAddData_Click();
    void cmdEditData_Click();
    void cmdDelData_Click();
    void cmdPrint_Click();
    void cmdImport_Click();
    void cmdExport_Click();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void SetGridLayout();
    void GridData_Click(int row, int col);
    void Text1_Change(const QString &text);
    bool hasDataRows() const;
    bool selectEntryRow(EntryId id);
    // The row the user chose (0 for the first entry), or -1: none chosen, or
    // an empty register (which the user is told).
    int chosenRow();
    // Shows the entry as stored now in its row, chosen and in view; refills
    // when it cannot be read.
    void showStored(EntryId id, bool added);

    Session &m_session;
    RegisterModel *m_entries;
    EntryId m_recordIndex = NoEntry;
    EntryId m_added = NoEntry; // the identity of the entry the add dialog stored
    bool m_descending = true;
    // An edit found the entry changed or gone: the list refills when the dialog closes.
    bool m_refill = false;
};
