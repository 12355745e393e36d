/*
 * Edits a stored register entry: the number is shown in a framed label that cannot be changed, and
 * only name and department are typed. m_stored keeps the entry as opened, so typedEntry returns it
 * with just those two fields replaced, and check applies the edit rules.
 */
#include "windows/registers/EditRegisterEntryDialog.h"

#include "widgets/Look.h"
#include "widgets/Twips.h"
#include "windows/TypingLimit.h"

#include <QLabel>
#include <QLineEdit>

namespace {

QString heading(bool lines)
{
    return lines ? QStringLiteral("עריכת קו") : QStringLiteral("עריכת שלוחה");
}

QString numberCaption(bool lines)
{
    return lines ? QStringLiteral("קו מספר") : QStringLiteral("שלוחה");
}

} // namespace

EditRegisterEntryDialog::EditRegisterEntryDialog(RegisterKind kind, const RegisterEntry &stored,
                                                 QWidget *parent)
    : RegisterEntryForm("frm11EditData", heading(kind == RegisterKind::Lines),
                        numberCaption(kind == RegisterKind::Lines), parent),
      m_stored(stored)
{
    // Stands where the add dialog's number box would be, showing the stored number read-only.
    LblDataFromList = new QLabel(this);
    LblDataFromList->setObjectName(QStringLiteral("LblDataFromList"));
    LblDataFromList->setGeometry(twRect(525, 600, 3255, 420));
    LblDataFromList->setFont(Look::arial(12, true));
    LblDataFromList->setFrameShape(QFrame::Box);
    LblDataFromList->setLayoutDirection(Qt::RightToLeft);
    LblDataFromList->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    LblDataFromList->setTextFormat(Qt::PlainText);

    // A longer stored name is shown whole, and no character can be typed while it is that long.
    TypingLimit::set(txtName, NameTypingLimit);
    // The limit follows the text down but never below NameTypingLimit: a stored 25-character name
    // gives 25; deleting one lowers it to 24, so it cannot be typed back past that; below 20
    // characters it stays 20.
    connect(txtName, &QLineEdit::textChanged, this, [this](const QString &text) {
        TypingLimit::set(txtName, qMax(int(NameTypingLimit), int(text.size())));
    });
    Look::selectAllOnFocus(txtName);
    Look::selectAllOnFocus(txtGroup);

    LblDataFromList->setText(stored.number);
    // Read with its caption, as the boxes are.
    LblDataFromList->setAccessibleName(lblNum->text() + u' ' + stored.number);
    // A stored department longer than the box takes is shown whole too.
    TypingLimit::set(txtGroup, qMax(int(RegisterRules::GroupLimit), int(stored.group.size())));
    // Set before setText, so the stored name fits the box when it is put in.
    TypingLimit::set(txtName, qMax(int(NameTypingLimit), int(stored.name.size())));
    txtName->setText(stored.name);
    txtGroup->setText(stored.group);

    finishTabOrder();
    txtName->setFocus();
}

RegisterEntry EditRegisterEntryDialog::typedEntry() const
{
    // Identity and number come from the stored entry, never from the form.
    RegisterEntry entry = m_stored;
    entry.name = txtName->text();
    entry.group = txtGroup->text();
    return entry;
}

RegisterRules::Problem EditRegisterEntryDialog::check(const RegisterEntry &entry) const
{
    return RegisterRules::checkEdit(entry);
}
