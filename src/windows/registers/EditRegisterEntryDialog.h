#pragma once

#include "windows/registers/RegisterEntryForm.h"

// Changes the name and department of a register entry; its number stays.
class EditRegisterEntryDialog : public RegisterEntryForm {
    Q_OBJECT
public:
    // stored: the entry as the register holds it now.
    EditRegisterEntryDialog(RegisterKind kind, const RegisterEntry &stored, QWidget *parent);

    // Characters the name box takes by typing; a longer stored name still shows whole.
    static constexpr int NameTypingLimit = 20;

    QLabel *LblDataFromList = nullptr;

protected:
    RegisterEntry typedEntry() const override;
    RegisterRules::Problem check(const RegisterEntry &entry) const override;

private:
    RegisterEntry m_stored;
};
