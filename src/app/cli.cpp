// pbxguide-cli: the guide and the data file from the command line, without
// windows. Messages go to standard error in Hebrew; the exit status is 0 on
// success, 1 when the work was done with findings, 2 for bad arguments or
// input that cannot be read. Each verb lives in its own file under cli/.

#include "app/cli/Codes.h"
#include "app/cli/Common.h"
#include "app/cli/Exchange.h"
#include "app/cli/Guide.h"
#include "app/cli/Print.h"
#include "app/cli/Search.h"
#include "app/cli/Server.h"
#include "app/cli/Web.h"
#include "domain/SafeFile.h"

#include <QGuiApplication>

#include <functional>
#include <memory>
#include <sys/prctl.h>

namespace {

struct Verb {
    const char *name;
    const char *usage;
    std::function<int(QStringList)> run;
    bool paints = false; // needs Qt Gui's fonts and painting, on the offscreen platform
};

const Verb Verbs[] = {
    {"guide", "guide --json [--default-codes | --db PATH]", Cli::guide},
    {"search", "search [--family NT|DT|T7600|SIMPLE] [--json] [--db PATH] TEXT", Cli::search},
    {"codes",
     "codes check|export FILE [--replace]|import FILE [--dry-run] [--force]|reset [--dry-run] [--db PATH]",
     Cli::codes},
    {"print",
     "print --family NT|DT|T7600|SIMPLE (--topic TEXT | --branch TEXT | --guide | --card)"
     " [--db PATH | --default-codes] --pdf FILE",
     Cli::print, true},
    {"server", "server init|import FILE [--codes] [--settings FILE]", Cli::server},
    {"web", "web --out DIR [--default-codes | --db PATH] [--with-register] [--watch]", Cli::web},
    {"import",
     "import register|lines|phonebook FILE [--encoding E] [--separator S] [--visual keep|reverse]"
     " [--on-duplicate skip|replace|stop] [--long shorten|refuse] [--dry-run] [--rejects FILE] [--replace] "
     "[--db PATH]",
     Cli::importEntries},
    {"export",
     "export register|lines|phonebook --format csv|csv-1255|vcard|yealink|grandstream|cisco|snom"
     " [--with-lines] [--out FILE] [--replace] [--db PATH]",
     Cli::exportEntries},
    {"print", "print register|lines --pdf FILE [--db PATH]", Cli::print, true},
};

// Says how the verbs are called (all of them, or the one given); returns BadInput.
int usage(const Verb *only = nullptr)
{
    QString text = QStringLiteral("שימוש:");
    for (const Verb &verb : Verbs) {
        if (!only || qstrcmp(only->name, verb.name) == 0)
            text += QStringLiteral("\n  pbxguide-cli ") + QString::fromLatin1(verb.usage);
    }
    Cli::say(text);
    return Cli::BadInput;
}

} // namespace

int main(int argc, char *argv[])
{
    // The process holds decrypted entries: no core dump may keep them.
    if (qEnvironmentVariableIntValue("PBX_ALLOW_CORE_DUMPS") != 1)
        ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // A signal ends the command without leaving a temporary file behind.
    SafeFile::installSignalHandlers();

    // A verb that paints gets a QGuiApplication without a display; the others
    // stay Qt Core only and start faster.
    const Verb *chosen = nullptr;
    for (const Verb &verb : Verbs) {
        if (argc > 1 && qstrcmp(argv[1], verb.name) == 0 && !chosen)
            chosen = &verb;
    }
    std::unique_ptr<QCoreApplication> app;
    if (chosen && chosen->paints) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("pbxguide-cli"));
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    args.removeFirst();
    if (!chosen)
        return usage();
    const int status = chosen->run(args);
    return status == Cli::BadArguments ? usage(chosen) : status;
}
