/*
 * Asks for a new register entry's number, name and department, with heading and number caption
 * chosen by whether the register holds lines or extensions. RegisterEntryForm supplies the shared
 * form; this class adds the number box and gives the typed entry and the new-entry check through
 * its overrides.
 */
#include "windows/registers/AddRegisterEntryDialog.h"

#include "widgets/Look.h"
#include "widgets/Twips.h"
#include "windows/TypingLimit.h"

#include <QLineEdit>

namespace {

QString heading(bool lines)
{
    return lines ? QStringLiteral("הוספת קו") : QStringLiteral("הוספת שלוחה");
}

QString numberCaption(bool lines)
{
    return lines ? QStringLiteral("מספר קו") : QStringLiteral("שלוחה");
}

} // namespace

AddRegisterEntryDialog::AddRegisterEntryDialog(RegisterKind kind, QWidget *parent)
    : RegisterEntryForm("frm10AddData", heading(kind == RegisterKind::Lines),
                        numberCaption(kind == RegisterKind::Lines), parent)
{
    // The box and its typing limit both use the register's number limit.
    txtInput = Look::entryBox(this, "txtInput", RegisterRules::NumberLimit, twRect(525, 600, 3255, 420));
    TypingLimit::set(txtInput, RegisterRules::NumberLimit);
    lblNum->setBuddy(txtInput);
    txtGroup->setText(RegisterRules::defaultGroup(kind));
    // Typing over the default department replaces it.
    Look::selectAllOnFocus(txtGroup);

    setTabOrder(txtInput, txtName);
    finishTabOrder();
    txtInput->setFocus();
}

// The identity is NoEntry: a new entry has none until it is stored.
RegisterEntry AddRegisterEntryDialog::typedEntry() const
{
    return {NoEntry, txtInput->text(), txtName->text(), txtGroup->text()};
}

RegisterRules::Problem AddRegisterEntryDialog::check(const RegisterEntry &entry) const
{
    return RegisterRules::checkNew(entry);
}
