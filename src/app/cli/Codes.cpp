/*
 * Runs the codes verb: it checks the arguments, reads any import file before the data file is
 * opened, then checks, exports or writes the feature code table. Import and reset share one path:
 * the stored table is compared with the incoming one, each changed slot is printed as old -> new,
 * the incoming codes' marks are printed, and, unless it is a dry run, all codes are saved together
 * against the stored table they were compared with, so a change made by another program in the
 * meantime refuses the write.
 */
#include "app/cli/Codes.h"

#include "app/cli/Common.h"
#include "domain/CodeChecks.h"
#include "domain/CodeFile.h"
#include "storage/DataFile.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

namespace Cli {

namespace {

// Terminals lay text out themselves: the direction marks only get in the way.
// A code from a file may hold control characters; they are shown, not sent
// to the terminal.
QString plain(QString text)
{
    // Removes every U+200E mark, then swaps each control character for U+FFFD, so a tab or escape
    // held in a code shows as a visible sign.
    text.remove(QChar(0x200E));
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    }
    return text;
}

void print(const QString &line)
{
    QTextStream(stdout) << line << '\n';
}

QString featureName(int slot)
{
    // slot must lie within featureCodeSlots().
    return featureCodeSlots()[slot].name.toString();
}

QStringList extensionNumbers(DataStore &store)
{
    QList<RegisterEntry> entries;
    QStringList numbers;
    // When the register cannot be read the list stays empty, and the checks run without extension
    // numbers instead of failing.
    if (store.registers().entries(RegisterKind::Extensions, &entries)) {
        for (const RegisterEntry &entry : entries)
            numbers << entry.number;
    }
    return numbers;
}

// Prints every mark on its own line, its slots first; true when there was any.
bool printMarks(const FeatureCodeList &codes, const QStringList &extensions)
{
    const QList<CodeMark> marks = checkCodes(codes, extensions);
    for (const CodeMark &mark : marks) {
        QStringList slotNumbers;
        for (int slot : mark.featureSlots)
            slotNumbers << QString::number(slot);
        // A mark on slots 3 and 7 prints as "[3, 7] text".
        print(QStringLiteral("[%1] %2").arg(slotNumbers.join(QStringLiteral(", ")), plain(mark.text(codes))));
    }
    return !marks.isEmpty();
}

int check(DataFile &file)
{
    const FeatureCodeList codes = file.codes().codesForEditor();
    if (printMarks(codes, extensionNumbers(file)))
        return Findings;
    say(QStringLiteral("לא נמצאו סימונים בטבלת הקודים"));
    return Success;
}

int exportTo(DataFile &file, const QString &target)
{
    // Written under a temporary name and renamed when complete.
    QSaveFile out(target);
    const QByteArray bytes = CodeFile::write(file.codes().codesForEditor());
    // A failed step leaves the target untouched: without commit, QSaveFile discards its temporary
    // file.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return cannotWrite(target, out.errorString());
    return Success;
}

// Lists the changes and the marks of codes, then writes all 36 at once.
int writeCodes(DataFile &file, const FeatureCodeList &codes, bool dryRun)
{
    const FeatureCodeList stored = file.codes().codesForEditor();
    const QList<CodeChange> changes = codeChanges(stored, codes);
    for (const CodeChange &change : changes) {
        print(QStringLiteral("%1 %2: %3 -> %4")
                  .arg(QString::number(change.slot), featureName(change.slot), plain(change.from),
                       plain(change.to)));
    }
    if (changes.isEmpty())
        say(QStringLiteral("אין קודים שמשתנים"));
    const bool marked = printMarks(codes, extensionNumbers(file));
    // A dry run ends after the listing; only marks make it Findings, and changes alone still give
    // Success.
    if (dryRun)
        return marked ? Findings : Success;
    QString error;
    // saveCodes gets the table read above together with the new one; Changed means the stored
    // codes were altered by another program in the meantime.
    switch (file.codes().saveCodes(stored, codes, &error)) {
    case ChangeResult::Done:
        break;
    case ChangeResult::Changed:
        say(QStringLiteral("הקודים שונו בינתיים בתוכנה אחרת; דבר לא נכתב"));
        return BadInput;
    case ChangeResult::Gone:
    case ChangeResult::Failed:
        say(QStringLiteral("שמירת הקודים נכשלה; דבר לא נכתב"));
        return BadInput;
    }
    say(QStringLiteral("נכתבו %1 הקודים (%2 שינויים)").arg(FeatureCodeCount).arg(changes.size()));
    return marked ? Findings : Success;
}

bool readCodeFile(const QString &path, FeatureCodeList *codes)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("לא ניתן לקרוא את הקובץ: ") + path);
        return false;
    }
    QString reason;
    // Reading one byte past MaxSize gives a file that is too big more than MaxSize bytes, which
    // tells it apart from one exactly at the limit.
    if (!CodeFile::read(in.read(CodeFile::MaxSize + 1), codes, &reason)) {
        say(reason + QStringLiteral(": ") + path);
        return false;
    }
    return true;
}

} // namespace

int codes(QStringList args)
{
    QString db;
    if (!takeOption(&args, QStringLiteral("--db"), &db))
        return BadArguments;
    const bool dryRun = takeFlag(&args, QStringLiteral("--dry-run"));
    if (args.isEmpty())
        return BadArguments;
    const QString action = args.takeFirst();
    const bool withFile = action == QLatin1String("export") || action == QLatin1String("import");
    if (!withFile && action != QLatin1String("check") && action != QLatin1String("reset"))
        return BadArguments;
    // export and import take exactly one file, and check and reset take none; --dry-run is
    // accepted only by import and reset.
    if (args.size() != (withFile ? 1 : 0)
        || (dryRun && action != QLatin1String("import") && action != QLatin1String("reset")))
        return BadArguments;

    // A file to import is read before the data file is touched.
    FeatureCodeList incoming = defaultFeatureCodes();
    // For reset, incoming keeps the factory codes; for import, the file's codes take their place.
    if (action == QLatin1String("import") && !readCodeFile(args.first(), &incoming))
        return BadInput;

    const QString path = dataFilePath(db);
    QString error;
    QString message;
    const std::unique_ptr<DataFile> file = DataFile::openExisting(path, &error, &message);
    if (!file)
        return cannotOpen(path, error, message);
    if (action == QLatin1String("check"))
        return check(*file);
    if (action == QLatin1String("export"))
        return exportTo(*file, args.first());
    // Both import and reset end up here.
    return writeCodes(*file, incoming, dryRun);
}

} // namespace Cli
