/*
 * Builds the register window, fills its grid from the table picked by RegisterList, and hands add,
 * edit, delete and print to dialogs. Each Fill_Grid opens a new cursor into m_cursor. Each row
 * stores its record's position in that cursor in the hidden PositionColumn. Edit and delete use
 * that position to find the record again after sorting has reordered the rows. Every change ends
 * in Fill_Grid, so rows and positions match the table again.
 */
#include "registers/Frm09UpDate.h"

#include "data/AppState.h"
#include "registers/frm10AddData.h"
#include "registers/frm11EditData.h"
#include "registers/frm21PrintFile.h"
#include "shell/Grid.h"
#include "shell/Look.h"
#include "shell/PictureButton.h"
#include "shell/Twips.h"
#include "shell/frm42MSG.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinterInfo>

namespace {

// Pending events run every so many records while a fill reads the table.
constexpr int RecordsPerEventRun = 500;

} // namespace

Frm09UpDate::Frm09UpDate(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frm09UpDate"));
    setWindowTitle(QStringLiteral("PBX QUILLET"));
    setFixedSize(tw(15270), tw(7950));

    const std::array<QString, 2> switches{QStringLiteral("רשימת שלוחות"), QStringLiteral("רשימת קווים")};
    // Both switch buttons share one slot; the lambda passes the button's index.
    for (int i = 0; i < 2; ++i) {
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
    // Every keystroke scrolls the grid to the first matching name.
    connect(Text1, &QLineEdit::textChanged, this, &Frm09UpDate::Text1_Change);

    GridData = new Grid(this);
    GridData->setObjectName(QStringLiteral("GridData"));
    GridData->setGeometry(twRect(240, 600, 12240, 6120));
    GridData->setFont(Look::arial(12));
    GridData->setLayoutDirection(Qt::RightToLeft);
    GridData->setCols(ColumnCount);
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

    // Stays -1 until an edit stores the chosen row's record position.
    RegisterRecordIndex = -1;
    // Opens on the extensions register and does the first fill.
    cmdList_Click(0);
    // Printers are checked once, here, so one added later does not enable the button.
    cmdPrint->setEnabled(HasPrinters());
}

Frm09UpDate::~Frm09UpDate() = default;

QString Frm09UpDate::tableName(int list)
{
    // Any value other than 1 gives the extensions table.
    return list == 1 ? QStringLiteral("lines") : QStringLiteral("stations");
}

bool Frm09UpDate::HasPrinters()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void Frm09UpDate::cmdList_Click(int index)
{
    for (PictureButton *button : cmdList)
        button->setFaceColor(Qt::white);
    cmdList[index]->setFaceColor(Look::HoverOrange);
    GridData->setTextMatrix(0, NumberColumn,
                            index == 0 ? QStringLiteral("שלוחה מס") : QStringLiteral("קו מס"));
    // RegisterList is shared state: tableName's callers and both dialogs read it to pick the table
    // and their captions.
    RegisterList = index;
    SetGridLayout();
    Fill_Grid();
}

void Frm09UpDate::SetGridLayout()
{
    GridData->setCols(ColumnCount);
    // The position column's width of 1 keeps it out of sight, while the code can still read it.
    const std::array<int, ColumnCount> widths{1550, 3650, 3650, 1};
    for (int col = 0; col < ColumnCount; ++col)
        GridData->setColWidth(col, widths[col]);
    GridData->setColAlignment(NumberColumn, Qt::AlignCenter);
    GridData->setColAlignment(NameColumn, Qt::AlignLeft | Qt::AlignVCenter);
    GridData->setColAlignment(GroupColumn, Qt::AlignLeft | Qt::AlignVCenter);
    GridData->setTextMatrix(0, NameColumn, QStringLiteral("שם"));
    GridData->setTextMatrix(0, GroupColumn, QStringLiteral("מחלקה"));
    for (int col = 0; col < ColumnCount; ++col) {
        // setCellFontBold and setCellAlignment act on the current cell, so each heading cell is
        // made current first.
        GridData->setCurrentCell(0, col);
        GridData->setCellFontBold(true);
        if (col == NameColumn || col == GroupColumn)
            GridData->setCellAlignment(Qt::AlignCenter);
    }
}

void Frm09UpDate::Fill_Grid()
{
    // A missing database or a failed open leaves m_cursor null. Assigning here also destroys the
    // previous cursor.
    m_cursor = AppDatabase ? AppDatabase->openTable(tableName(RegisterList)) : nullptr;
    // With no records the grid keeps only its heading row, so hasDataRows is false.
    if (!m_cursor || m_cursor->recordCount() == 0) {
        GridData->setRows(1);
        GridData->setCurrentCell(0, NumberColumn);
        return;
    }

    // setRows(1) drops the old rows and keeps the heading. The grid stays hidden until the fill
    // and sort are done.
    GridData->setGridVisible(false);
    GridData->setRows(1);
    m_cursor->moveFirst();
    const int count = m_cursor->recordCount();
    for (int position = 0; position < count; ++position) {
        // Keep the window painting through a long fill, without taking clicks
        // on a grid that is half filled.
        if (position % RecordsPerEventRun == RecordsPerEventRun - 1)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Cells go in as a list, not tab-separated: a name may hold a tab.
        GridData->addRow({m_cursor->text("data_number"), m_cursor->text("data_name"),
                          m_cursor->text("data_group"), QString::number(position)});
        // Records are read in order from moveFirst, so the stored position equals the record's
        // index after moveFirst. move(position) relies on this.
        m_cursor->moveNext();
    }
    GridData->setCurrentCell(0, NumberColumn);
    GridData->sort(Qt::AscendingOrder);
    // The grid is shown again only once it is sorted.
    GridData->setGridVisible(true);
}

bool Frm09UpDate::hasDataRows() const
{
    return GridData->rows() > 1;
}

void Frm09UpDate::GridData_Click(int row, int)
{
    // Only a click on the heading row sorts, and only when there are records.
    if (!hasDataRows() || row != 0)
        return;
    // m_descending starts true and Fill_Grid does not reset it. After the ascending fill, the
    // first heading click sorts descending, and each later click flips the order.
    GridData->sort(m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_descending = !m_descending;
}

void Frm09UpDate::Text1_Change(const QString &text)
{
    for (int row = 1; row < GridData->rows(); ++row) {
        // The match is a case-sensitive prefix of the name. Empty text matches the first data row,
        // which scrolls back to the top. No match leaves the scroll as it is.
        if (GridData->textMatrix(row, NameColumn).startsWith(text, Qt::CaseSensitive)) {
            GridData->setTopRow(row);
            return;
        }
    }
}

void Frm09UpDate::cmdAddData_Click()
{
    // On a successful save the dialog refills this grid itself.
    frm10AddData dialog(this);
    dialog.exec();
}

int Frm09UpDate::chosenRecordPosition()
{
    if (!hasDataRows()) {
        // Only an empty register is reported; when no row is chosen, the method returns quietly.
        Mmsg(Messages::EmptyTable, 1, this);
        return -1;
    }
    // Only a row the user chose; the heading row holds no record.
    if (GridData->row() < 1)
        return -1;
    bool ok = false;
    // Reads the hidden position of the current row. Text that is not a number gives -1.
    const int position = GridData->textMatrix(GridData->row(), PositionColumn).toInt(&ok);
    return ok && position >= 0 ? position : -1;
}

void Frm09UpDate::cmdEditData_Click()
{
    const int position = chosenRecordPosition();
    if (position < 0)
        return;
    // The edit dialog's constructor reads RegisterRecordIndex to position the cursor.
    RegisterRecordIndex = position;
    frm11EditData dialog(this);
    dialog.exec();
}

void Frm09UpDate::cmdDelData_Click()
{
    const int position = chosenRecordPosition();
    if (position < 0)
        return;
    // Only an answer of 1 deletes.
    MsgAnswer = Mmsg(Messages::ConfirmDelete, 2, this);
    if (MsgAnswer == 1) {
        // Counting from the first record matches the numbering Fill_Grid gave the rows.
        m_cursor->moveFirst();
        m_cursor->move(position);
        if (!m_cursor->remove())
            Mmsg(Messages::SaveFailed, 1, this);
    }
    // The grid is refilled even when the delete was declined or failed, which renumbers every
    // position.
    Fill_Grid();
}

void Frm09UpDate::cmdPrint_Click()
{
    if (!hasDataRows()) {
        Mmsg(Messages::EmptyTable, 1, this);
        return;
    }
    // The chooser gets the grid itself and works from the rows it holds.
    frm21PrintFile chooser(GridData, this);
    chooser.exec();
}

void Frm09UpDate::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Look::paintChildWindow(painter, rect());
}
