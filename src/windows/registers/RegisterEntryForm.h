#pragma once

#include "domain/Entries.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class PictureButton;
class QLabel;
class QLineEdit;

// What the register's add and edit dialogs share: the frame, the captions and
// boxes of the name and the department, OK and the cross. A dialog checks the
// input and hands the entry to the save its window gave it; it closes once the
// entry is saved, and otherwise tells the user and keeps the input.
class RegisterEntryForm : public QDialog {
    Q_OBJECT
public:
    // Changed: the entry changed meanwhile, the input stays for another try;
    // Gone: it was deleted meanwhile, the dialog closes.
    enum SaveOutcome { Saved, Duplicate, Failed, Changed, Gone };
    using Save = std::function<SaveOutcome(const RegisterEntry &)>;

    void setSave(Save save) { m_save = std::move(save); }
    // After a save found the entry changed meanwhile: the fields another
    // program changed (before -> now) are named in the message, and a box the
    // user left as first seen shows the stored value. Returns what is now to
    // count as first seen.
    RegisterEntry takeStored(const RegisterEntry &firstSeen, const RegisterEntry &before,
                             const RegisterEntry &now);

    QLabel *lblKoteret = nullptr;
    QLabel *lblNum = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblGroup = nullptr;
    QLineEdit *txtName = nullptr;
    QLineEdit *txtGroup = nullptr;
    PictureButton *cmdOK = nullptr;
    PictureButton *cmdQuit = nullptr;

public slots:
    void cmdOK_Click();

protected:
    RegisterEntryForm(const char *name, const QString &heading, const QString &numberCaption,
                      QWidget *parent);

    // Buttons last in the tab order, after the boxes the dialog orders itself.
    void finishTabOrder();
    // The entry as typed.
    virtual RegisterEntry typedEntry() const = 0;
    // The first problem with it; the box to go back to is chosen by the problem.
    virtual RegisterRules::Problem check(const RegisterEntry &entry) const = 0;
    virtual QLineEdit *numberBox() const { return nullptr; }

private:
    void refuse(QLineEdit *box, const QString &message, bool selectAll);

    Save m_save;
    QStringList m_changedElsewhere; // named in the next changed-meanwhile message
};
