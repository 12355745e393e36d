#pragma once

#include "windows/registers/RegisterEntryForm.h"

// Adds an extension or an outside line to the register on show, after checking
// the input in a fixed order.
class AddRegisterEntryDialog : public RegisterEntryForm {
    Q_OBJECT
public:
    AddRegisterEntryDialog(RegisterKind kind, QWidget *parent);

    QLineEdit *txtInput = nullptr;

protected:
    RegisterEntry typedEntry() const override;
    RegisterRules::Problem check(const RegisterEntry &entry) const override;
    QLineEdit *numberBox() const override { return txtInput; }
};
