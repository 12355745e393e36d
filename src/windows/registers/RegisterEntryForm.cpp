/*
 * Builds the frame, captions, boxes and buttons that the add and edit dialogs share, and runs OK
 * for both. OK takes the subclass's typedEntry, asks its check for the first problem, and sends
 * the user back to the box that problem names. If there is no problem, it hands the entry to the
 * save callback and lets the outcome decide whether the dialog closes, stays with the input kept,
 * or rejects. takeStored fills the list of changed captions, and the next Changed message uses
 * that list and empties it.
 */
#include "windows/registers/RegisterEntryForm.h"

#include "widgets/Look.h"
#include "widgets/MessageDialog.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"
#include "windows/Messages.h"
#include "windows/TypingLimit.h"

#include <QLabel>
#include <QLineEdit>

#include <utility>

RegisterEntryForm::RegisterEntryForm(const char *name, const QString &heading, const QString &numberCaption,
                                     QWidget *parent)
    : QDialog(parent)
{
    // The subclass's name becomes the object name, so each dialog can be found by its own name.
    setObjectName(QString::fromLatin1(name));
    Look::entryDialogFrame(this, 5595, 3270);

    lblKoteret = Look::dialogHeading(this, "lblKoteret", heading, twRect(1245, 120, 3255, 375));
    lblNum = Look::captionLabel(this, "lblNum", numberCaption, twRect(3765, 600, 1335, 420));
    lblName = Look::captionLabel(this, "lblName", QStringLiteral("שם"), twRect(3765, 1200, 1335, 420));
    lblGroup = Look::captionLabel(this, "lblGroup", QStringLiteral("מחלקה"), twRect(3765, 1800, 1335, 420));

    txtName = Look::entryBox(this, "txtName", RegisterRules::NameLimit, twRect(525, 1200, 3255, 420));
    txtGroup = Look::entryBox(this, "txtGroup", RegisterRules::GroupLimit, twRect(525, 1800, 3255, 420));
    lblName->setBuddy(txtName);
    lblGroup->setBuddy(txtGroup);
    setWindowTitle(heading);
    TypingLimit::set(txtName, RegisterRules::NameLimit);
    TypingLimit::set(txtGroup, RegisterRules::GroupLimit);

    cmdOK = Look::okButton(this, twRect(3030, 2400, 1215, 495));
    cmdQuit = Look::crossButton(this, twRect(1350, 2400, 1215, 495), "cmdQuit");
    connect(cmdOK, &QAbstractButton::clicked, this, &RegisterEntryForm::cmdOK_Click);
    // Enter presses OK, so it runs the same checks and save as a click.
    Look::pressOnEnter(this, cmdOK);
    // The cross rejects without checking or saving anything.
    connect(cmdQuit, &QAbstractButton::clicked, this, &QDialog::reject);
}

void RegisterEntryForm::finishTabOrder()
{
    setTabOrder(txtName, txtGroup);
    setTabOrder(txtGroup, cmdOK);
    setTabOrder(cmdOK, cmdQuit);
}

// The message comes first; focus then returns to the box. With selectAll set, whatever the user
// types next replaces the whole number.
void RegisterEntryForm::refuse(QLineEdit *box, const QString &message, bool selectAll)
{
    Mmsg(message, MessageButtons::OK, this);
    if (selectAll)
        box->selectAll();
    box->setFocus();
}

void RegisterEntryForm::cmdOK_Click()
{
    using RegisterRules::Problem;
    const RegisterEntry entry = typedEntry();
    switch (check(entry)) {
    case Problem::None:
        break;
    case Problem::NoNumber:
        return refuse(numberBox(), RegisterRules::problemMessage(Problem::NoNumber), false);
    case Problem::NoName:
        return refuse(txtName, RegisterRules::problemMessage(Problem::NoName), false);
    case Problem::NoGroup:
        return refuse(txtGroup, RegisterRules::problemMessage(Problem::NoGroup), false);
    case Problem::NotDigits:
        return refuse(numberBox(), RegisterRules::problemMessage(Problem::NotDigits), true);
    }

    // With no save callback set, the outcome is Failed, so the user gets the save-failed message
    // and the input stays.
    switch (m_save ? m_save(entry) : Failed) {
    case Saved:
        accept();
        return;
    case Duplicate:
        return refuse(numberBox(), QStringLiteral("נתון קיים בחר מספר שונה"), true);
    case Failed:
        Mmsg(Messages::SaveFailed, MessageButtons::OK, this);
        return;
    case Changed:
        // std::exchange hands the collected captions to this message and empties the list. A later
        // Changed outcome with no new takeStored call therefore names no fields.
        Mmsg(Messages::EntryChanged + u'\n'
                 + Messages::changedElsewhere(std::exchange(m_changedElsewhere, {})) + Messages::SaveAgain,
             MessageButtons::OK, this);
        return;
    case Gone:
        Mmsg(Messages::EntryGone, MessageButtons::OK, this);
        // The entry no longer exists, so after the message the dialog rejects instead of keeping
        // input that cannot be saved.
        reject();
        return;
    }
}

// Example: name first seen as "x" changes elsewhere from "x" to "y". If the box still reads "x",
// it shows "y" and the returned entry's name becomes "y". If the user had typed "z", the box keeps
// "z" and the name stays "x". The name caption is listed in both cases.
RegisterEntry RegisterEntryForm::takeStored(const RegisterEntry &firstSeen, const RegisterEntry &before,
                                            const RegisterEntry &now)
{
    RegisterEntry first = firstSeen;
    m_changedElsewhere.clear();
    const auto take = [&](QLabel *caption, QLineEdit *box, const QString &was, const QString &is,
                          QString *firstValue) {
        // A field that nobody else changed is neither named nor touched.
        if (is == was)
            return;
        m_changedElsewhere << caption->text();
        if (box->text() == *firstValue) {
            box->setText(is);
            *firstValue = is;
        }
    };
    take(lblName, txtName, before.name, now.name, &first.name);
    take(lblGroup, txtGroup, before.group, now.group, &first.group);
    return first;
}
