#pragma once

#include <QWidget>

#include <array>
#include <memory>

class Grid;
class QLabel;
class QLineEdit;
class PictureButton;
class TableCursor;

// The register of extensions and outside lines: one of the two in a sorted
// right-to-left grid, with search by name, sorting by any column, and add,
// edit, delete and print.
class Frm09UpDate : public QWidget {
    Q_OBJECT
public:
    explicit Frm09UpDate(QWidget *parent = nullptr);
    ~Frm09UpDate() override;

    // The table of a register: 0 extensions, 1 outside lines.
    static QString tableName(int list);
    // True when the system lists at least one printer.
    static bool HasPrinters();

    // Refills the grid from the register on show, sorted by number.
    void Fill_Grid();
    // The cursor of the last fill; grid rows hold their record's position in it.
    TableCursor *cursor() const { return m_cursor.get(); }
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

    // Grid columns: number, name, department, and the hidden record position.
    enum Column { NumberColumn, NameColumn, GroupColumn, PositionColumn, ColumnCount };

public slots:
    void cmdList_Click(int index);
    void cmdAddData_Click();
    void cmdEditData_Click();
    void cmdDelData_Click();
    void cmdPrint_Click();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void SetGridLayout();
    void GridData_Click(int row, int col);
    void Text1_Change(const QString &text);
    bool hasDataRows() const;
    // The record position of the row the user chose, or -1: none chosen, or
    // an empty register (which the user is told).
    int chosenRecordPosition();

    std::unique_ptr<TableCursor> m_cursor;
    bool m_descending = true;
};
