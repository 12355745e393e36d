/*
 * Adds a record to the register table picked by RegisterList. Fields are checked in a fixed order:
 * number empty, name empty, department empty, then digits only. The first failure shows its
 * message and moves focus to the offending box. Once the fields pass, one database transaction
 * scans for the same number and inserts when none is found. Success refills the register's grid
 * and closes the dialog. Any failure keeps the dialog open.
 */
#include "registers/frm10AddData.h"

#include "data/AppState.h"
#include "registers/Frm09UpDate.h"
#include "shell/Look.h"
#include "shell/PictureButton.h"
#include "shell/Twips.h"
#include "shell/frm42MSG.h"

#include <QLabel>
#include <QLineEdit>

frm10AddData::frm10AddData(Frm09UpDate *registerWindow) : QDialog(registerWindow), m_register(registerWindow)
{
    setObjectName(QStringLiteral("frm10AddData"));
    Look::entryDialogFrame(this, 5595, 3270);
    // RegisterList is read once here; it sets the captions and the default department.
    const bool lines = RegisterList == 1;

    lblKoteret = Look::dialogHeading(this, "lblKoteret",
                                     lines ? QStringLiteral("הוספת קו") : QStringLiteral("הוספת שלוחה"),
                                     twRect(1245, 120, 3255, 375));
    lblNum = Look::captionLabel(this, "lblNum", lines ? QStringLiteral("מספר קו") : QStringLiteral("שלוחה"),
                                twRect(3765, 600, 1335, 420));
    lblName = Look::captionLabel(this, "lblName", QStringLiteral("שם"), twRect(3765, 1200, 1335, 420));
    lblGroup = Look::captionLabel(this, "lblGroup", QStringLiteral("מחלקה"), twRect(3765, 1800, 1335, 420));

    // The number box takes at most 8 characters; name and department take 30.
    txtInput = Look::entryBox(this, "txtInput", 8, twRect(525, 600, 3255, 420));
    txtName = Look::entryBox(this, "txtName", 30, twRect(525, 1200, 3255, 420));
    txtGroup = Look::entryBox(this, "txtGroup", 30, twRect(525, 1800, 3255, 420));
    txtGroup->setText(lines ? QStringLiteral("קו בזק") : QStringLiteral("כללי"));
    // Typing over the default department replaces it.
    Look::selectAllOnFocus(txtGroup);

    cmdOK = Look::okButton(this, twRect(3030, 2400, 1215, 495));
    cmdQuit = Look::crossButton(this, twRect(1350, 2400, 1215, 495), "cmdQuit");
    connect(cmdOK, &QAbstractButton::clicked, this, &frm10AddData::cmdOK_Click);
    Look::pressOnEnter(this, cmdOK);
    connect(cmdQuit, &QAbstractButton::clicked, this, &QDialog::reject);

    setTabOrder(txtInput, txtName);
    setTabOrder(txtName, txtGroup);
    setTabOrder(txtGroup, cmdOK);
    setTabOrder(cmdOK, cmdQuit);
    txtInput->setFocus();
}

bool frm10AddData::IsNotDigit(QChar ch)
{
    // Only code points 48 to 57, the ASCII digits, pass. Any other digit form is rejected.
    return ch.unicode() < 48 || ch.unicode() > 57;
}

// This overload has the same name as QDialog::reject but keeps the dialog open. The cancel button
// is connected to QDialog::reject by its full name so that it closes the dialog.
void frm10AddData::reject(QLineEdit *box, const QString &message, bool selectAll)
{
    Mmsg(message, 1, this);
    if (selectAll)
        box->selectAll();
    box->setFocus();
}

void frm10AddData::cmdOK_Click()
{
    const QString number = txtInput->text();
    if (number.isEmpty())
        return reject(txtInput, QStringLiteral("לא נרשם ערך"), false);
    if (txtName->text().isEmpty())
        return reject(txtName, QStringLiteral("יש למלא שם"), false);
    if (txtGroup->text().isEmpty())
        return reject(txtGroup, QStringLiteral("חסר שם מחלקה"), false);
    // The digit check comes after the emptiness checks. For example, "12a" fails here and its
    // whole text is selected for retyping.
    for (const QChar ch : number) {
        if (IsNotDigit(ch))
            return reject(txtInput, QStringLiteral("יש לכתוב ספרות בלבד"), true);
    }

    // The duplicate check and the insert run as one write, so no other
    // program can add the same number in between.
    bool duplicate = false;
    // With no database, saved is false and the save-failed message is shown.
    const bool saved = AppDatabase && AppDatabase->transaction([&](QString *error) {
        const auto table = AppDatabase->openTable(Frm09UpDate::tableName(RegisterList), error);
        if (!table)
            return false;
        table->moveFirst();
        // The scan compares exact text, so "012" and "12" count as different numbers.
        for (int i = 0; i < table->recordCount(); ++i, table->moveNext()) {
            if (table->text("data_number") == number) {
                duplicate = true;
                // Returning false ends the transaction without an insert. The duplicate flag is
                // what tells this apart from a failed write.
                return false;
            }
        }
        return table->addNew(
            {{"data_number", number}, {"data_name", txtName->text()}, {"data_group", txtGroup->text()}},
            error);
    });
    // duplicate is tested before saved, because the transaction returns false in both cases.
    if (duplicate)
        return reject(txtInput, QStringLiteral("נתון קיים בחר מספר שונה"), true);
    if (!saved) {
        Mmsg(Messages::SaveFailed, 1, this);
        return;
    }
    // The grid is refilled before the dialog closes, so the new row appears in the register.
    m_register->Fill_Grid();
    accept();
}
