/*
 * Edits the name and department of the record the user chose in the register. The number is shown
 * read-only in a label. Reading and writing both go through the register window's own cursor,
 * positioned at RegisterRecordIndex, which cmdEditData_Click set from the chosen row. A successful
 * update refills the register's grid, and that replaces the cursor.
 */
#include "registers/frm11EditData.h"

#include "data/AppState.h"
#include "registers/Frm09UpDate.h"
#include "shell/Look.h"
#include "shell/PictureButton.h"
#include "shell/Twips.h"
#include "shell/frm42MSG.h"

#include <QLabel>
#include <QLineEdit>

frm11EditData::frm11EditData(Frm09UpDate *registerWindow)
    : QDialog(registerWindow), m_register(registerWindow)
{
    setObjectName(QStringLiteral("frm11EditData"));
    Look::entryDialogFrame(this, 5595, 3270);
    const bool lines = RegisterList == 1;

    lblKoteret = Look::dialogHeading(this, "lblKoteret",
                                     lines ? QStringLiteral("עריכת קו") : QStringLiteral("עריכת שלוחה"),
                                     twRect(1245, 120, 3255, 375));
    lblNum = Look::captionLabel(this, "lblNum", lines ? QStringLiteral("קו מספר") : QStringLiteral("שלוחה"),
                                twRect(3765, 600, 1335, 420));
    lblName = Look::captionLabel(this, "lblName", QStringLiteral("שם"), twRect(3765, 1200, 1335, 420));
    lblGroup = Look::captionLabel(this, "lblGroup", QStringLiteral("מחלקה"), twRect(3765, 1800, 1335, 420));

    LblDataFromList = new QLabel(this);
    LblDataFromList->setObjectName(QStringLiteral("LblDataFromList"));
    LblDataFromList->setGeometry(twRect(525, 600, 3255, 420));
    LblDataFromList->setFont(Look::arial(12, true));
    LblDataFromList->setFrameShape(QFrame::Box);
    LblDataFromList->setLayoutDirection(Qt::RightToLeft);
    LblDataFromList->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    LblDataFromList->setTextFormat(Qt::PlainText);

    txtName = Look::entryBox(this, "txtName", NameTypingLimit, twRect(525, 1200, 3255, 420));
    // A longer stored name is shown whole, and no character can be typed while it is that long.
    connect(txtName, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The limit follows the text's length while it is above NameTypingLimit. Each deletion
        // from a longer stored name lowers the limit, until it is back at NameTypingLimit.
        txtName->setMaxLength(qMax(int(NameTypingLimit), int(text.size())));
    });
    txtGroup = Look::entryBox(this, "txtGroup", 30, twRect(525, 1800, 3255, 420));
    Look::selectAllOnFocus(txtName);
    Look::selectAllOnFocus(txtGroup);

    cmdOK = Look::okButton(this, twRect(3030, 2400, 1215, 495));
    cmdQuit = Look::crossButton(this, twRect(1350, 2400, 1215, 495), "cmdQuit");
    connect(cmdOK, &QAbstractButton::clicked, this, &frm11EditData::cmdOK_Click);
    Look::pressOnEnter(this, cmdOK);
    connect(cmdQuit, &QAbstractButton::clicked, this, &QDialog::reject);

    // The entry at the position the register's rows were read at, on the
    // register's own cursor: the row the user chose, whatever changed since.
    if (TableCursor *table = m_register->cursor()) {
        table->moveFirst();
        // Counts from the first record, the same way Fill_Grid numbered the rows.
        table->move(RegisterRecordIndex);
        LblDataFromList->setText(table->text("data_number"));
        // A stored department longer than the box takes is shown whole too.
        txtGroup->setMaxLength(qMax(30, int(table->text("data_group").size())));
        const QString name = table->text("data_name");
        // The limit is raised before setText, because QLineEdit cuts text that is longer than its
        // max length.
        txtName->setMaxLength(qMax(int(NameTypingLimit), int(name.size())));
        txtName->setText(name);
        txtGroup->setText(table->text("data_group"));
    }

    // The number label has no place in the tab order; focus starts on the name.
    setTabOrder(txtName, txtGroup);
    setTabOrder(txtGroup, cmdOK);
    setTabOrder(cmdOK, cmdQuit);
    txtName->setFocus();
}

void frm11EditData::cmdOK_Click()
{
    // Only name and department are checked, since the number cannot be changed here.
    if (txtName->text().isEmpty()) {
        Mmsg(QStringLiteral("יש למלא שם"), 1, this);
        txtName->setFocus();
        return;
    }
    if (txtGroup->text().isEmpty()) {
        Mmsg(QStringLiteral("חסר שם מחלקה"), 1, this);
        txtGroup->setFocus();
        return;
    }
    TableCursor *table = m_register->cursor();
    // update writes to the cursor's current record, which the constructor positioned. The number
    // is unchanged, so no duplicate check is needed.
    if (!table || !table->update({{"data_name", txtName->text()}, {"data_group", txtGroup->text()}})) {
        Mmsg(Messages::SaveFailed, 1, this);
        return;
    }
    m_register->Fill_Grid();
    accept();
}
