#pragma once

#include <QWidget>

#include <array>
#include <memory>

class PictureButton;
class QLabel;
class QLineEdit;
class QListWidget;
class TableCursor;

// The phone book: names in alphabetical order, search while typing, the
// details of the chosen entry, and add, edit and delete.
class frm13Book : public QWidget {
    Q_OBJECT
public:
    explicit frm13Book(QWidget *parent = nullptr);
    ~frm13Book() override;

    // Reloads the list from the table; nothing is selected afterwards.
    void Fill_listB();
    // The cursor of the last fill; list items hold their record's position in it.
    TableCursor *cursor() const { return m_cursor.get(); }

    QLabel *Label2 = nullptr;
    QListWidget *List1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *txtSerch = nullptr;
    std::array<QLabel *, 5> LblPr{};
    std::array<QLabel *, 5> lblLeft{};
    PictureButton *cmdAddData = nullptr;
    PictureButton *cmdEditData = nullptr;
    PictureButton *cmdDelData = nullptr;

public slots:
    void cmdAddData_Click();
    void cmdEditData_Click();
    void cmdDelData_Click();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void List1_Click();
    void txtSerch_Change(const QString &text);
    // The record position of the selected item, or -1 without a selection.
    int selectedPosition() const;

    std::unique_ptr<TableCursor> m_cursor;
};
