#pragma once

#include "domain/Entries.h"
#include "storage/Stores.h"

#include <QDialog>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class PictureButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Adds a phone book entry, or edits one. It hands the entry as typed to the
// save its window gave it and closes once it is saved; an entry without a
// name is not kept, and the dialog closes all the same.
class PhoneBookEntryDialog : public QDialog {
    Q_OBJECT
public:
    // stored: the entry to edit, as stored now; none to add one.
    PhoneBookEntryDialog(const std::optional<PhoneBookEntry> &stored, QWidget *parent);

    static constexpr int FieldCount = PhoneBookEntry::FieldCount;
    static constexpr int RemarkLimit = PhoneBookRules::RemarkLimit;

    // Changed keeps the input for another try; Gone closes the dialog.
    using Save = std::function<ChangeResult(const PhoneBookEntry &)>;
    void setSave(Save save) { m_save = std::move(save); }
    // After a save found the entry changed meanwhile: the fields another
    // program changed (before -> now) are named in the message, and a box the
    // user left as first seen shows the stored value. Returns what is now to
    // count as first seen.
    PhoneBookEntry takeStored(const PhoneBookEntry &firstSeen, const PhoneBookEntry &before,
                              const PhoneBookEntry &now);
    // The entry as typed.
    PhoneBookEntry typedEntry() const;

    // The box of a field: line boxes for 0 to 4, the remark box for 5.
    QString fieldText(int index) const;
    QWidget *box(int index) const;

    QLabel *Label1 = nullptr;
    std::array<QLabel *, FieldCount> Label2{};
    std::array<QLineEdit *, FieldCount - 1> Text1{};
    QPlainTextEdit *remark = nullptr; // Text1(5)
    PictureButton *cmdOK = nullptr;
    PictureButton *cmdQuit = nullptr;

public slots:
    void cmdOK_Click();

private:
    void limitRemark();

    EntryId m_id = NoEntry;
    Save m_save;
    QStringList m_changedElsewhere;  // named in the next changed-meanwhile message
    int m_remarkLimit = RemarkLimit; // higher when a longer stored remark is shown
};
