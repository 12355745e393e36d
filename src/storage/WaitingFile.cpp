/*
 * Stands in for the data file while it cannot be opened: a NotYet object serves all three store
 * interfaces with failures and default codes, and a timer tries to open the file again every 500
 * ms. Once DataFile::openInFolder succeeds, the timer stops, the file is kept, and every accessor
 * forwards to it. A listener set at any time is handed to the file and told that everything
 * changed. The timer is a child of a private QObject, which is destroyed before the file members,
 * so no retry runs during teardown.
 */
#include "storage/WaitingFile.h"

#include "domain/Logging.h"

#include <QObject>
#include <QTimer>

namespace {

constexpr int RetryMs = 500;

const QString Reason = QStringLiteral("the data file is held by another program");

// Every NotYet failure reports the same reason.
void setError(QString *error)
{
    if (error)
        *error = Reason;
}

} // namespace

const QString WaitingFile::WaitingMessage = QStringLiteral("ממתין לעמדה אחרת שכותבת לקובץ הנתונים…");

// Every call fails with the reason; the codes are the defaults.
class WaitingFile::NotYet final : public CodeStore, public RegisterStore, public PhoneBookStore {
public:
    // Start-up reads fail, while codesForEditor still serves the defaults.
    bool readCodes(FeatureCodeList *, QString *error) override { return fail(error); }
    FeatureCodeList codesForEditor() override { return defaultFeatureCodes(); }
    ChangeResult saveCodes(const FeatureCodeList &, const FeatureCodeList &, QString *error) override
    {
        setError(error);
        return ChangeResult::Failed;
    }

    // Failing here also makes the inherited RegisterStore::entries clear its list and fail.
    bool forEachEntry(RegisterKind, const std::function<void(RegisterEntry &)> &, QString *error) override
    {
        return fail(error);
    }
    std::optional<RegisterEntry> entry(RegisterKind, EntryId, QString *error) override
    {
        setError(error);
        return std::nullopt;
    }
    AddResult add(RegisterKind, const RegisterEntry &, EntryId *, QString *error) override
    {
        setError(error);
        return AddResult::Failed;
    }
    ChangeResult update(RegisterKind, const RegisterEntry &, const RegisterEntry &, QString *error) override
    {
        setError(error);
        return ChangeResult::Failed;
    }
    ChangeResult remove(RegisterKind, const RegisterEntry &, QString *error) override
    {
        setError(error);
        return ChangeResult::Failed;
    }
    // The inherited writeBatches still pulls every batch from next before this fails.
    bool writeAll(RegisterKind, QList<RegisterEntry> *, QString *error) override { return fail(error); }

    bool entries(QList<PhoneBookEntry> *entries, QString *error) override
    {
        entries->clear();
        return fail(error);
    }
    std::optional<PhoneBookEntry> entry(EntryId, QString *error) override
    {
        setError(error);
        return std::nullopt;
    }
    bool add(const PhoneBookEntry &, EntryId *, QString *error) override { return fail(error); }
    ChangeResult update(const PhoneBookEntry &, const PhoneBookEntry &, QString *error) override
    {
        setError(error);
        return ChangeResult::Failed;
    }
    ChangeResult remove(const PhoneBookEntry &, QString *error) override
    {
        setError(error);
        return ChangeResult::Failed;
    }
    // As with registers, the inherited addBatches collects every batch before addAll fails.
    bool addAll(QList<PhoneBookEntry> *, QString *error) override { return fail(error); }

private:
    static bool fail(QString *error)
    {
        setError(error);
        return false;
    }
};

// The timer starts at once, so the first try comes after one interval, not here.
WaitingFile::WaitingFile(const QString &programFolder)
    : m_programFolder(programFolder), m_notYet(std::make_unique<NotYet>()),
      m_context(std::make_unique<QObject>())
{
    m_retry = new QTimer(m_context.get());
    m_retry->setInterval(RetryMs);
    QObject::connect(m_retry, &QTimer::timeout, m_context.get(), [this] { tryAgain(); });
    m_retry->start();
}

WaitingFile::~WaitingFile() = default;

void WaitingFile::tryAgain()
{
    QString error;
    QString message;
    bool busy = false;
    // busy means another program still holds the file; only a failure for another reason is
    // logged, and only once through m_warned. Either way the timer keeps trying.
    std::unique_ptr<DataFile> file = DataFile::openInFolder(m_programFolder, &error, &message, &busy);
    if (!file) {
        if (!busy && !m_warned) {
            m_warned = true;
            qCWarning(lcStorage).noquote() << "the data file cannot be opened after the wait:" << error;
        }
        return;
    }
    m_retry->stop();
    qCInfo(lcStorage) << "the data file opened after another program let go of it";
    // Ownership is taken before m_file is set, so the accessors see either null or a file that is
    // fully in place.
    m_owned = std::move(file);
    m_file = m_owned.get();
    // The file gets the listener before the notice, so its own later changes reach it; all three
    // bits go out because everything read so far was failures or defaults.
    if (m_listener) {
        m_owned->setChangeListener(m_listener);
        m_listener(StoreChange::Codes | StoreChange::Register | StoreChange::Connection);
    }
}

CodeStore &WaitingFile::codes()
{
    // The atomic is loaded once, so the test and the call use the same pointer.
    DataFile *file = m_file;
    return file ? file->codes() : *m_notYet;
}

RegisterStore &WaitingFile::registers()
{
    DataFile *file = m_file;
    return file ? file->registers() : *m_notYet;
}

PhoneBookStore &WaitingFile::phoneBook()
{
    DataFile *file = m_file;
    return file ? file->phoneBook() : *m_notYet;
}

quint64 WaitingFile::othersChanges()
{
    DataFile *file = m_file;
    return file ? file->othersChanges() : 0;
}

StoreRights WaitingFile::rights()
{
    DataFile *file = m_file;
    // While waiting, the rights are the defaults (everything allowed), yet each write still fails
    // through NotYet.
    return file ? file->rights() : StoreRights{};
}

QString WaitingFile::unreachable()
{
    DataFile *file = m_file;
    return file ? file->unreachable() : WaitingMessage;
}

// The listener is kept even while waiting, so tryAgain can hand it to the file when it opens.
void WaitingFile::setChangeListener(std::function<void(int)> listener)
{
    m_listener = std::move(listener);
    if (DataFile *file = m_file)
        file->setChangeListener(m_listener);
}
