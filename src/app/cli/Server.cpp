/*
 * Runs the server verb, which has two actions: init makes or upgrades the server's tables, and
 * import copies a data file's codes, register and phone book into them. server() checks the
 * arguments, loads the [server] settings from --settings or from the program's folder, and then
 * dispatches to the action. Every failure to reach the server goes through cannotReach, which logs
 * the technical reason and shows the user the store's own message when there is one. Either action
 * can end with Findings when the work was done but something needs the user's attention.
 */
#include "app/cli/Server.h"

#include "app/cli/Common.h"
#include "domain/FeatureCodes.h"
#include "domain/Logging.h"
#include "storage/DataFile.h"
#include "storage/Settings.h"
#include "storage/server/ServerAdmin.h"
#include "storage/server/ServerSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace Cli {

namespace {

// The [server] section of --settings FILE, or this user's (their own settings
// file over the one beside the command).
bool serverSettings(const QString &option, ServerSettings *settings)
{
    // Without --settings, inFolder reads the settings beside the command. The file's warnings are
    // logged only when --settings named the file explicitly.
    const QString folder = QCoreApplication::applicationDirPath();
    QString error;
    *settings =
        option.isEmpty() ? ServerSettings::inFolder(folder) : ServerSettings::fromFile(option, &error);
    if (!option.isEmpty()) {
        for (const QString &warning : std::as_const(settings->warnings))
            qCWarning(lcApp).noquote() << warning;
    }
    // A configured section is accepted even if an error was set. Otherwise, an error means the
    // file could not be read, and no error means the section is missing.
    if (settings->configured())
        return true;
    if (!error.isEmpty()) {
        say(QStringLiteral("קובץ ההגדרות אינו קריא: ") + error);
        return false;
    }
    say(QStringLiteral("אין הגדרות שרת (מקטע [server]) בקובץ: ")
        + (option.isEmpty() ? QDir(folder).filePath(QString::fromLatin1(Settings::SettingsFileName))
                            : option));
    return false;
}

int cannotReach(const ServerSettings &settings, const QString &reason, const QString &message = {})
{
    // The reason is libpq's (never holding the password); the user needs it to
    // mend the settings, unless the store has words of its own for the user.
    qCWarning(lcApp).noquote() << "server" << settings.describe() << ":" << reason;
    say(QStringLiteral("הפעולה בשרת נכשלה: ") + (message.isEmpty() ? reason : message));
    return BadInput;
}

int init(const ServerSettings &settings)
{
    int from = 0;
    QString error;
    QString message;
    QStringList sharedWith;
    if (!ServerAdmin::init(settings, &from, &error, &message, &sharedWith))
        return cannotReach(settings, error, message);
    // from is the schema version found before init: 0 when no tables existed, below Version for an
    // upgrade, and otherwise already current.
    if (from == 0)
        say(QStringLiteral("טבלאות השרת נוצרו (גרסה %1).").arg(ServerSchema::Version));
    else if (from < ServerSchema::Version)
        say(QStringLiteral("טבלאות השרת עודכנו מגרסה %1 לגרסה %2.").arg(from).arg(ServerSchema::Version));
    else
        say(QStringLiteral("טבלאות השרת עדכניות (גרסה %1).").arg(ServerSchema::Version));
    if (!sharedWith.isEmpty()) {
        // The roles are the cluster's: a member of either reaches every
        // database that granted it rights.
        say(QStringLiteral("שימו לב: לתפקידים %1 ו-%2 יש הרשאות גם במסדי הנתונים: %3. "
                           "כל חבר בתפקידים אלה יגיע גם לנתונים של מסד זה; "
                           "למשרד נוסף יש להקים שרת (cluster) נפרד.")
                .arg(QString::fromLatin1(ServerSchema::StaffRole),
                     QString::fromLatin1(ServerSchema::AdminRole), sharedWith.join(QStringLiteral(", "))));
        // The tables are in place, but roles that also hold rights in other databases end the
        // command with Findings instead of Success.
        return Findings;
    }
    return Success;
}

// Where the file's codes differ from the server's, one line each.
void showCodeChanges(const QList<ServerAdmin::CodeChange> &changes)
{
    QTextStream out(stdout);
    for (const ServerAdmin::CodeChange &change : changes) {
        // change.slot indexes featureCodeSlots() to name the code, and each line shows the
        // server's value first, then the file's.
        out << featureCodeSlots()[size_t(change.slot)].name.toString() << QStringLiteral(": בשרת \"")
            << change.stored << QStringLiteral("\", בקובץ \"") << change.file << "\"\n";
    }
}

int import(const ServerSettings &settings, const QString &path, bool withCodes)
{
    QString error;
    QString message;
    const std::unique_ptr<DataFile> file = DataFile::openExisting(path, &error, &message);
    if (!file)
        return cannotOpen(path, error, message);
    ServerAdmin::ImportCounts counts;
    if (!ServerAdmin::importStore(settings, *file, withCodes, &counts, &error, &message))
        return cannotReach(settings, error, message);
    showCodeChanges(counts.codeChanges);
    // Without admin rights only the phone book was copied, so the import ends with Findings.
    if (!counts.registerAllowed) {
        say(QStringLiteral(
            "רק מנהל רשאי לשנות את הקודים ואת מאגר השלוחות והקווים: הועתק ספר הטלפונים בלבד."));
    } else {
        say(QStringLiteral("הועתקו %1 קודים ו-%2 רשומות חדשות למאגר השלוחות והקווים.")
                .arg(counts.codes)
                .arg(counts.registerAdded));
        // The differences were printed above either way; without --codes they were only listed,
        // not copied.
        if (!withCodes && !counts.codeChanges.isEmpty())
            say(QStringLiteral("%1 קודים בקובץ שונים מהקודים בשרת ולא הועתקו; להעתקתם יש להוסיף --codes.")
                    .arg(counts.codeChanges.size()));
    }
    say(QStringLiteral("הועתקו %1 רשומות חדשות לספר הטלפונים.").arg(counts.phoneBookAdded));
    return counts.registerAllowed ? Success : Findings;
}

} // namespace

int server(QStringList args)
{
    QString settingsOption;
    if (!takeOption(&args, QStringLiteral("--settings"), &settingsOption) || args.isEmpty())
        return BadArguments;
    // --codes may appear anywhere and is removed wherever it is, before the action is taken from
    // the front; it is accepted only with import.
    const bool withCodes = args.removeAll(QStringLiteral("--codes")) > 0;
    const QString action = args.takeFirst();
    // init takes no further arguments, while import takes exactly one, the data file path.
    if (!((action == u"init" && args.isEmpty() && !withCodes) || (action == u"import" && args.size() == 1)))
        return BadArguments;
    ServerSettings settings;
    if (!serverSettings(settingsOption, &settings))
        return BadInput;
    return action == u"init" ? init(settings) : import(settings, args.first(), withCodes);
}

} // namespace Cli
