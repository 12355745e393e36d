// pbxguide-cli: the guide and the data file from the command line, without
// windows. Messages go to standard error in Hebrew; the exit status is 0 on
// success, 1 when the work was done with findings, 2 for bad arguments or
// input that cannot be read. Each verb lives in its own file under cli/.

#include "app/cli/Codes.h"
#include "app/cli/Common.h"
#include "app/cli/Guide.h"
#include "app/cli/Search.h"

#include <QCoreApplication>

#include <functional>

namespace {

struct Verb {
    const char *name;
    const char *usage;
    std::function<int(QStringList)> run;
};

const Verb Verbs[] = {
    {"guide", "guide --json [--default-codes | --db PATH]", Cli::guide},
    {"search", "search [--family NT|DT|T7600|SIMPLE] [--json] [--db PATH] TEXT", Cli::search},
    {"codes", "codes check|export FILE|import FILE [--dry-run]|reset [--dry-run] [--db PATH]", Cli::codes},
};

// Says how the verbs are called (all of them, or the one given); returns BadInput.
int usage(const Verb *only = nullptr)
{
    QString text = QStringLiteral("שימוש:");
    for (const Verb &verb : Verbs) {
        if (!only || only == &verb)
            text += QStringLiteral("\n  pbxguide-cli ") + QString::fromLatin1(verb.usage);
    }
    Cli::say(text);
    return Cli::BadInput;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pbxguide-cli"));
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString name = args.takeFirst();
    for (const Verb &verb : Verbs) {
        if (name == QLatin1String(verb.name)) {
            const int status = verb.run(args);
            return status == Cli::BadArguments ? usage(&verb) : status;
        }
    }
    return usage();
}
