/*
 * Builds a right-to-left form of five one-line boxes and a several-line remark box, each with a
 * caption, and fills them from the stored entry when editing. On OK, cmdOK_Click gathers the boxes
 * through fieldText and typedEntry and hands the entry to the save given by setSave; the result
 * decides whether the dialog closes, stays open or reports a failure. m_changedElsewhere, filled
 * by takeStored, is emptied when the changed-meanwhile message shows it. The remark box keeps its
 * own length limit through limitRemark.
 */
#include "windows/phonebook/PhoneBookEntryDialog.h"

#include "domain/Graphemes.h"
#include "widgets/Look.h"
#include "widgets/MessageDialog.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"
#include "windows/Messages.h"
#include "windows/TypingLimit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <utility>

PhoneBookEntryDialog::PhoneBookEntryDialog(const std::optional<PhoneBookEntry> &stored, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frm14AddP"));
    Look::entryDialogFrame(this, 5595, 5055);
    const bool adding = !stored;

    Label1 = Look::dialogHeading(this, "Label1",
                                 adding ? QStringLiteral("הוספת שם חדש") : QStringLiteral("עריכת שם קיים"),
                                 twRect(1245, 120, 3255, 375));
    const std::array<QString, FieldCount> captions{QStringLiteral("שם"),
                                                   QStringLiteral("טלפון 1"),
                                                   QStringLiteral("טלפון 2"),
                                                   QStringLiteral("כתובת"),
                                                   QStringLiteral("דוא") + QChar(u'"') + QStringLiteral("ל"),
                                                   QStringLiteral("הערה")};
    for (int i = 0; i < FieldCount; ++i) {
        // Each row sits 480 twips below the last: row 2 starts at 1560, and the remark's row 5 at
        // 3000.
        const int top = 600 + 480 * i;
        const QByteArray name = "Label2_" + QByteArray::number(i);
        Label2[i] = Look::captionLabel(this, name.constData(), captions[i], twRect(3765, top, 1335, 420));
        // The last caption belongs to the remark box built below, so only the first FieldCount - 1
        // captions get a line box.
        if (i < FieldCount - 1) {
            const QByteArray boxName = "Text1_" + QByteArray::number(i);
            Text1[i] = Look::entryBox(this, boxName.constData(), PhoneBookRules::LineLimit,
                                      twRect(525, top, 3255, 420));
            TypingLimit::set(Text1[i], PhoneBookRules::LineLimit);
            Look::selectAllOnFocus(Text1[i]);
            Label2[i]->setBuddy(Text1[i]);
        }
    }
    // The remark: several lines, three rows high.
    remark = new QPlainTextEdit(this);
    remark->setObjectName(QStringLiteral("Text1_5"));
    remark->setGeometry(twRect(525, 600 + 480 * 5, 3255, 1260));
    remark->setFont(Look::arial(12, true));
    remark->setLayoutDirection(Qt::RightToLeft);
    remark->setTabChangesFocus(true);
    QPalette palette = remark->palette();
    palette.setColor(QPalette::Text, Look::WindowBlue);
    remark->setPalette(palette);
    Look::selectAllOnFocus(remark);
    Label2[FieldCount - 1]->setBuddy(remark);
    setWindowTitle(Label1->text());
    connect(remark, &QPlainTextEdit::textChanged, this, &PhoneBookEntryDialog::limitRemark);

    cmdOK = Look::okButton(this, twRect(3030, 4380, 1215, 495));
    cmdQuit = Look::crossButton(this, twRect(1350, 4380, 1215, 495), "cmdQuit");
    connect(cmdOK, &QAbstractButton::clicked, this, &PhoneBookEntryDialog::cmdOK_Click);
    Look::pressOnEnter(this, cmdOK);
    connect(cmdQuit, &QAbstractButton::clicked, this, &QDialog::reject);

    // Tab order runs through box(), so the chain ends at the remark, then goes to OK and Quit.
    for (int i = 1; i < FieldCount; ++i)
        setTabOrder(box(i - 1), box(i));
    setTabOrder(remark, cmdOK);
    setTabOrder(cmdOK, cmdQuit);

    // An edit shows the entry the user chose, as stored now.
    if (stored) {
        m_id = stored->id;
        for (int i = 0; i < FieldCount - 1; ++i) {
            const QString &text = stored->fields[i];
            // A longer stored text still shows whole.
            TypingLimit::set(Text1[i], qMax(int(PhoneBookRules::LineLimit), int(text.size())));
            Text1[i]->setText(text);
        }
        const QString &remarkText = stored->fields[PhoneBookEntry::Remark];
        // limitRemark cuts at m_remarkLimit, so a stored remark longer than RemarkLimit is shown
        // and kept whole.
        m_remarkLimit = qMax(int(RemarkLimit), int(remarkText.size()));
        remark->setPlainText(remarkText);
    }
    Text1[0]->setFocus();
}

QWidget *PhoneBookEntryDialog::box(int index) const
{
    // An index below FieldCount - 1 picks a line box; any other index gives the remark box.
    return index < FieldCount - 1 ? static_cast<QWidget *>(Text1[index]) : remark;
}

QString PhoneBookEntryDialog::fieldText(int index) const
{
    return index < FieldCount - 1 ? Text1[index]->text() : remark->toPlainText();
}

void PhoneBookEntryDialog::limitRemark()
{
    const QString text = remark->toPlainText();
    if (text.size() <= m_remarkLimit)
        return;
    // Whatever was typed or pasted past the limit is cut off at the limit.
    const QSignalBlocker quiet(remark);
    const int position = remark->textCursor().position();
    const QString kept = Graphemes::cut(text, m_remarkLimit);
    remark->setPlainText(kept);
    QTextCursor cursor = remark->textCursor();
    // The cursor goes back where it was, but no further than the kept text: a paste that ran past
    // the limit leaves the cursor at the end of the kept text.
    cursor.setPosition(qMin(position, int(kept.size())));
    remark->setTextCursor(cursor);
}

PhoneBookEntry PhoneBookEntryDialog::typedEntry() const
{
    PhoneBookEntry entry;
    entry.id = m_id;
    for (int i = 0; i < FieldCount; ++i)
        entry.fields[i] = fieldText(i);
    return entry;
}

void PhoneBookEntryDialog::cmdOK_Click()
{
    const PhoneBookEntry entry = typedEntry();
    // An entry canSave rejects, per the class comment one without a name, is not saved, yet the
    // dialog still closes as accepted.
    if (!PhoneBookRules::canSave(entry)) {
        accept();
        return;
    }
    // With no save set, the result counts as Failed: the user is told and the dialog stays open.
    switch (m_save ? m_save(entry) : ChangeResult::Failed) {
    case ChangeResult::Done:
        accept();
        return;
    case ChangeResult::Changed:
        // std::exchange empties the list, so a later message names only fields found changed after
        // this one.
        Mmsg(Messages::EntryChanged + u'\n'
                 + Messages::changedElsewhere(std::exchange(m_changedElsewhere, {})) + Messages::SaveAgain,
             MessageButtons::OK, this);
        return;
    case ChangeResult::Gone:
        Messages::tellNotDone(ChangeResult::Gone, this);
        // Gone: after telling the user, the dialog closes as rejected.
        reject();
        return;
    case ChangeResult::Failed:
        Messages::tellNotDone(ChangeResult::Failed, this);
        return;
    }
}

PhoneBookEntry PhoneBookEntryDialog::takeStored(const PhoneBookEntry &firstSeen, const PhoneBookEntry &before,
                                                const PhoneBookEntry &now)
{
    PhoneBookEntry first = firstSeen;
    m_changedElsewhere.clear();
    for (int i = 0; i < FieldCount; ++i) {
        // A field equal in before and now was not changed by the other program and is neither
        // named nor refreshed.
        if (now.fields[i] == before.fields[i])
            continue;
        m_changedElsewhere << Label2[i]->text();
        // A box whose text differs from the first-seen value holds the user's edit; it keeps that
        // text, though the field is still named.
        if (fieldText(i) != first.fields[i])
            continue; // the user's own edit stays
        if (i < FieldCount - 1)
            Text1[i]->setText(now.fields[i]);
        else
            remark->setPlainText(now.fields[i]);
        // The new value now counts as seen: if the name went from A to B and the box still showed
        // A, the box shows B and first's name becomes B.
        first.fields[i] = now.fields[i];
    }
    return first;
}
