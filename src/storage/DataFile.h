#pragma once

#include "storage/Stores.h"

#include <memory>

class Database;

// The stores of one encrypted data file.
class DataFile final : public DataStore, private CodeStore, private RegisterStore, private PhoneBookStore {
public:
    ~DataFile() override;

    // Opens an existing data file (see Database::open) and brings a file of
    // an earlier version up to this program's. error: the reason, for the
    // log; message: the user's words, where there is more to say than that
    // the file cannot be opened (a file of a newer program). *busy: it failed
    // only because another program held the file for longer than the wait.
    static std::unique_ptr<DataFile> open(const QString &path, const QString &password,
                                          QString *error = nullptr, QString *message = nullptr,
                                          bool *busy = nullptr);
    // The data file of a program folder, with the password its settings give.
    static std::unique_ptr<DataFile> openInFolder(const QString &programFolder, QString *error = nullptr,
                                                  QString *message = nullptr, bool *busy = nullptr);

    // An existing data file, with the password of the settings beside it; a
    // missing file is not made.
    static std::unique_ptr<DataFile> openExisting(const QString &path, QString *error = nullptr,
                                                  QString *message = nullptr);

    // The codes the program would print with the data file at path: the first
    // 36 stored, or what the code editor shows when fewer are stored.
    static bool codesForGuide(const QString &path, FeatureCodeList *codes, QString *error = nullptr,
                              QString *message = nullptr);

    CodeStore &codes() override { return *this; }
    RegisterStore &registers() override { return *this; }
    PhoneBookStore &phoneBook() override { return *this; }
    quint64 othersChanges() override;

    // The table of a register.
    static QString tableName(RegisterKind kind);

private:
    explicit DataFile(std::unique_ptr<Database> database);

    bool readCodes(FeatureCodeList *codes, QString *error) override;
    FeatureCodeList codesForEditor() override;
    ChangeResult saveCodes(const FeatureCodeList &seen, const FeatureCodeList &codes,
                           QString *error) override;

    bool forEachEntry(RegisterKind kind, const std::function<void(RegisterEntry &)> &each,
                      QString *error) override;
    std::optional<RegisterEntry> entry(RegisterKind kind, EntryId id, QString *error) override;
    AddResult add(RegisterKind kind, const RegisterEntry &entry, EntryId *id, QString *error) override;
    ChangeResult update(RegisterKind kind, const RegisterEntry &seen, const RegisterEntry &now,
                        QString *error) override;
    ChangeResult remove(RegisterKind kind, const RegisterEntry &seen, QString *error) override;
    bool writeAll(RegisterKind kind, QList<RegisterEntry> *entries, QString *error) override;
    bool writeBatches(RegisterKind kind, const std::function<bool(QList<RegisterEntry> *)> &next,
                      QString *error) override;

    bool entries(QList<PhoneBookEntry> *entries, QString *error) override;
    bool names(QList<PhoneBookName> *names, QString *error) override;
    std::optional<PhoneBookEntry> entry(EntryId id, QString *error) override;
    bool add(const PhoneBookEntry &entry, EntryId *id, QString *error) override;
    ChangeResult update(const PhoneBookEntry &seen, const PhoneBookEntry &now, QString *error) override;
    ChangeResult remove(const PhoneBookEntry &seen, QString *error) override;

    std::optional<RegisterEntry> storedEntry(RegisterKind kind, EntryId id, QString *error);
    std::optional<PhoneBookEntry> storedEntry(EntryId id, QString *error);
    template <typename Entry>
    ChangeResult changeSeen(const QString &what, const Entry &seen,
                            const std::function<std::optional<Entry>(QString *)> &stored,
                            const std::function<bool(QString *)> &write, QString *error);
    bool addAll(QList<PhoneBookEntry> *entries, QString *error) override;
    bool addBatches(const std::function<bool(QList<PhoneBookEntry> *)> &next, QString *error) override;

    std::unique_ptr<Database> m_database;
};
