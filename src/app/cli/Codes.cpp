#include "app/cli/Codes.h"

#include "app/cli/Common.h"
#include "domain/CodeChecks.h"
#include "domain/CodeFile.h"

#include <QFile>
#include <QTextStream>

namespace Cli {

namespace {

// Terminals lay text out themselves: the direction marks only get in the way.
// A code from a file may hold control characters; they are shown, not sent
// to the terminal.
QString plain(QString text)
{
    text.remove(QChar(0x200E));
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    }
    return text;
}

// A code in a message: characters that are not seen (controls, direction
// marks such as U+202E) are named by their number.
QString visible(const QString &code)
{
    QString text;
    for (const QChar c : code) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c.category() == QChar::Other_Surrogate || c.isSpace())
            text += QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        else
            text += c;
    }
    return text;
}

void print(const QString &line)
{
    QTextStream(stdout) << line << '\n';
}

QString featureName(int slot)
{
    return featureCodeSlots()[slot].name.toString();
}

QStringList extensionNumbers(DataStore &store)
{
    QList<RegisterEntry> entries;
    QStringList numbers;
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
        print(QStringLiteral("[%1] %2").arg(slotNumbers.join(QStringLiteral(", ")), plain(mark.text(codes))));
    }
    return !marks.isEmpty();
}

int check(DataStore &file)
{
    const FeatureCodeList codes = file.codes().codesForEditor();
    if (printMarks(codes, extensionNumbers(file)))
        return Findings;
    say(QStringLiteral("לא נמצאו סימונים בטבלת הקודים"));
    return Success;
}

int exportTo(DataStore &file, const QString &target, bool replace, const QString &db)
{
    return saveFile(target, CodeFile::write(file.codes().codesForEditor()), replace, db) ? Success : BadInput;
}

// True, after naming each, when a code holds a character that no keypad has.
bool sayUndialable(const FeatureCodeList &codes)
{
    bool found = false;
    for (const CodeMark &mark : checkCodes(codes, {})) {
        if (mark.kind != CodeMark::Kind::BadCharacter)
            continue;
        for (int slot : mark.featureSlots) {
            say(QStringLiteral("הקוד של התכונה %1 (%2) מכיל תווים שאין במקשי הטלפון: %3")
                    .arg(QString::number(slot), featureName(slot), visible(codes[slot])));
        }
        found = true;
    }
    return found;
}

// Lists the changes and the marks of codes, then writes all 36 at once.
int writeCodes(DataStore &file, const FeatureCodeList &codes, bool dryRun, bool force)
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
    if (dryRun)
        return marked ? Findings : Success;
    // A code no telephone can dial is a slip or a file from elsewhere: written
    // only when the user insists.
    if (!force && sayUndialable(codes)) {
        say(QStringLiteral(
            "דבר לא נכתב; לכתיבת הקודים בכל זאת יש להוסיף ‎--force"));
        return BadInput;
    }
    QString error;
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
    const bool force = takeFlag(&args, QStringLiteral("--force"));
    const bool replace = takeFlag(&args, QStringLiteral("--replace"));
    if (args.isEmpty())
        return BadArguments;
    const QString action = args.takeFirst();
    const bool withFile = action == QLatin1String("export") || action == QLatin1String("import");
    if (!withFile && action != QLatin1String("check") && action != QLatin1String("reset"))
        return BadArguments;
    if (args.size() != (withFile ? 1 : 0)
        || (dryRun && action != QLatin1String("import") && action != QLatin1String("reset"))
        || (force && action != QLatin1String("import")) || (replace && action != QLatin1String("export")))
        return BadArguments;

    // A file to import is read before the data is touched.
    FeatureCodeList incoming = defaultFeatureCodes();
    if (action == QLatin1String("import") && !readCodeFile(args.first(), &incoming))
        return BadInput;

    const bool writes = !dryRun && (action == QLatin1String("import") || action == QLatin1String("reset"));
    const std::unique_ptr<DataStore> file = openData(db, writes ? Change::Codes : Change::Nothing);
    if (!file)
        return BadInput;
    if (action == QLatin1String("check"))
        return check(*file);
    if (action == QLatin1String("export"))
        return exportTo(*file, args.first(), replace, db);
    return writeCodes(*file, incoming, dryRun, force);
}

} // namespace Cli
