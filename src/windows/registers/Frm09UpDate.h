#pragma once

#include "domain/Entries.h"

#include <QWidget>

#include <array>
#include <memory>

class Grid;
class QLabel;
class QLineEdit;
class PictureButton;
class frm10AddData;
class frm11EditData;
class frm21PrintFile;
struct Session;

// The register of extensions and outside lines: one of the two in a sorted
// right-to-left grid, with search by name, sorting by any column, and add,
// edit, delete and print.
class Frm09UpDate : public QWidget {
    Q_OBJECT
public:
    explicit Frm09UpDate(Session &session, QWidget *parent = nullptr);
    ~Frm09UpDate() override;

    // True when the system lists at least one printer.
    static bool HasPrinters();

    // Refills the grid from the register on show, sorted by number.
    void Fill_Grid();
    // Fills again after others changed the register, keeping the chosen entry
    // chosen while it is still there.
    void refill();
    // Shows what the store allows now: the editing buttons need the right to
    // change the register; a line under them says when the server cannot be reached.
    void showStoreState();
    // Shows the list of kind with the entry's row selected and in view.
    void showEntry(RegisterKind kind, EntryId id);

    // The dialogs as the buttons open them, saving through the register's store.
    std::unique_ptr<frm10AddData> newAddDialog();
    // Null when the entry is no longer stored.
    std::unique_ptr<frm11EditData> newEditDialog(EntryId id);
    std::unique_ptr<frm21PrintFile> newPrintDialog();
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

    // Grid columns: number, name, department, and the hidden identity of the entry.
    enum Column { NumberColumn, NameColumn, GroupColumn, IdColumn, ColumnCount };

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
    // The entry of the row the user chose, or NoEntry: none chosen, or an
    // empty register (which the user is told).
    EntryId chosenEntry();

    Session &m_session;
    bool m_descending = true;
    // An edit found the entry changed or gone: the list refills when the dialog closes.
    bool m_refill = false;
};
