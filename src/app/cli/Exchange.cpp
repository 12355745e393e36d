/*
 * Runs the import and export verbs, which move register, line and phone book entries between the
 * data file and outside files. Import reads its options, opens the source as a stream of rows,
 * names a guessed code page, refuses undecided visual Hebrew, opens the data file for the change
 * it makes, and lets ImportWrite build and apply a plan that is then reported row by row. Export
 * reads and sorts entries, renders CSV, vCard or a directory of one or more pages, and writes
 * standard output or files. Both draw progress only on a terminal.
 */
#include "app/cli/Exchange.h"

#include "app/cli/Common.h"
#include "domain/Logging.h"
#include "domain/SafeFile.h"
#include "domain/exchange/Csv.h"
#include "domain/exchange/Directory.h"
#include "domain/exchange/Export.h"
#include "domain/exchange/Import.h"
#include "domain/exchange/VCard.h"
#include "storage/ImportWrite.h"

#include <QCollator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace Cli {

using namespace Exchange;

namespace {

// Maps the verb's first word to a target; on the command line, "register" means the extensions
// list.
std::optional<ImportTarget> targetFromName(const QString &name)
{
    if (name == QLatin1String("register"))
        return ImportTarget::Extensions;
    if (name == QLatin1String("lines"))
        return ImportTarget::Lines;
    if (name == QLatin1String("phonebook"))
        return ImportTarget::PhoneBook;
    return std::nullopt;
}

// An existing file is replaced only when the user said so, and never the data file.
bool mayWrite(const QString &path, bool replace, const QString &db)
{
    // The data-file check comes first, so not even --replace can write over it.
    if (isDataFile(path, db))
        return false;
    if (QFileInfo::exists(path) && !replace) {
        say(QStringLiteral("הקובץ קיים; להחלפתו יש להוסיף ‎--replace: ") + path);
        return false;
    }
    return true;
}

// A line on the terminal that says how far long work is, rewritten in place,
// at most a few times a second; nothing when standard error is no terminal.
class TerminalProgress {
public:
    // Whether anything is drawn is decided once, here.
    TerminalProgress() : m_shown(isatty(STDERR_FILENO) == 1) { m_clock.start(); }
    ~TerminalProgress() { done(); }

    Progress reading()
    {
        if (!m_shown)
            return {};
        // Each callback returns true, so progress never stops the work; integer division shows 1
        // of 3 as 33%, and a total of 0 shows 100%.
        return [this](qint64 done, qint64 total) {
            show(QStringLiteral("ייבוא (קריאה ושמירה): %1%").arg(total > 0 ? done * 100 / total : 100),
                 done >= total);
            return true;
        };
    }
    Progress exporting()
    {
        if (!m_shown)
            return {};
        return [this](qint64 done, qint64 total) {
            show(QStringLiteral("ייצוא: %1%").arg(total > 0 ? done * 100 / total : 100), done >= total);
            return true;
        };
    }
    // Ends the line, so that the messages after it start on their own.
    void done()
    {
        if (m_pending) {
            std::fputs("\n", stderr);
            m_pending = false;
        }
    }

private:
    void show(const QString &text, bool now)
    {
        // Updates come at most once every 200 ms, but the last one (done >= total) always shows,
        // and so does the first, since nothing is pending yet.
        if (!now && m_clock.isValid() && m_clock.elapsed() < 200 && m_pending)
            return;
        m_clock.restart();
        // A carriage return followed by the erase-to-end-of-line sequence redraws the same
        // terminal line over the earlier text.
        std::fputs(("\r\x1b[K" + text).toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        m_pending = true;
    }

    bool m_shown;
    bool m_pending = false;
    QElapsedTimer m_clock;
};

void report(const ImportPlan &plan, bool dryRun)
{
    // Rows that are added or replaced are named only when they carry a reason.
    for (const ImportRow &row : plan.rows) {
        if (row.action == ImportRow::Reject)
            say(QStringLiteral("רשומה %1 נדחתה: %2").arg(row.record).arg(row.reason));
        else if (row.action == ImportRow::Skip)
            say(QStringLiteral("רשומה %1 דולגה: %2").arg(row.record).arg(row.reason));
        else if (!row.reason.isEmpty())
            say(QStringLiteral("רשומה %1: %2").arg(row.record).arg(row.reason));
    }
    if (plan.stopped)
        say(plan.stopReason);
    // A stopped import saves nothing even without --dry-run, so its counts are worded as what
    // would have been done.
    const QString counts = dryRun || plan.stopped
                               ? QStringLiteral("דבר לא נשמר: %1 להוספה, %2 להחלפה, %3 לדילוג, %4 נדחו")
                               : QStringLiteral("נוספו %1, הוחלפו %2, דולגו %3, נדחו %4");
    say(counts.arg(plan.count(ImportRow::Add))
            .arg(plan.count(ImportRow::Replace))
            .arg(plan.count(ImportRow::Skip))
            .arg(plan.count(ImportRow::Reject)));
}

} // namespace

int importEntries(QStringList args)
{
    const bool dryRun = takeFlag(&args, QStringLiteral("--dry-run"));
    const bool replace = takeFlag(&args, QStringLiteral("--replace"));
    QString encodingName, separatorName, visual, duplicateName = QStringLiteral("skip"), rejects, db,
                                                 longName = QStringLiteral("shorten");
    // Every option is taken out first; what is left must be exactly the target word and the source
    // file.
    if (!takeOption(&args, QStringLiteral("--encoding"), &encodingName)
        || !takeOption(&args, QStringLiteral("--separator"), &separatorName)
        || !takeOption(&args, QStringLiteral("--visual"), &visual)
        || !takeOption(&args, QStringLiteral("--on-duplicate"), &duplicateName)
        || !takeOption(&args, QStringLiteral("--rejects"), &rejects)
        || !takeOption(&args, QStringLiteral("--long"), &longName)
        || !takeOption(&args, QStringLiteral("--db"), &db) || args.size() != 2)
        return BadArguments;
    const std::optional<ImportTarget> target = targetFromName(args.at(0));
    const std::optional<OnDuplicate> onDuplicate = onDuplicateFromName(duplicateName);
    const std::optional<LongValues> longValues = longValuesFromName(longName);
    TableOptions options;
    // Encoding and separator are parsed only when they are given; an empty name leaves the option
    // unset.
    if (!encodingName.isEmpty() && !(options.encoding = encodingFromName(encodingName)))
        return BadArguments;
    if (!separatorName.isEmpty() && !(options.separator = Csv::separatorFromName(separatorName)))
        return BadArguments;
    // --visual accepts only keep or reverse; when it is left out, the choice is made once the file
    // has been opened.
    if (!target || !onDuplicate || !longValues
        || !(visual.isEmpty() || visual == QLatin1String("keep") || visual == QLatin1String("reverse")))
        return BadArguments;
    options.reverseVisual = visual == QLatin1String("reverse");

    const QString source = args.at(1);
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("לא ניתן לקרוא את הקובץ: ") + source);
        return BadInput;
    }
    QString error;
    TerminalProgress progress;
    // Read as it is written: a file of a million rows is never held whole.
    const std::unique_ptr<RowSource> input = openRows(&file, *target, options, &error);
    if (!input) {
        say(error + QStringLiteral(": ") + source);
        return BadInput;
    }
    // A file read in a code page the user did not name: say which, so a wrong guess is seen.
    if (!input->vcard && !input->directory && !options.encoding
        && (input->table.encoding == Encoding::Windows1255 || input->table.encoding == Encoding::Iso88598))
        say(QStringLiteral("הקובץ אינו בקידוד UTF-8; נקרא בקידוד %1 (לבחירה אחרת: "
                           "‎--encoding)")
                .arg(Exchange::encodingName(input->table.encoding)));
    // When visual Hebrew is detected and --visual was not given, the import stops before the data
    // file is opened, so the user has to choose.
    if (!input->vcard && !input->directory && input->table.visualDetected && visual.isEmpty()) {
        say(QStringLiteral(
            "נראה שהעברית בקובץ שמורה בסדר הפוך (עברית חזותית). "
            "יש לבחור ‎--visual reverse להפיכתה או ‎--visual keep להשארתה כפי "
            "שהיא."));
        return BadInput;
    }

    QString dataFile;
    // A dry run opens the data file for no change; otherwise it is opened for the phone book or
    // for the registers, whichever the target writes.
    const std::unique_ptr<DataStore> data = openData(db,
                                                     dryRun                               ? Change::Nothing
                                                     : *target == ImportTarget::PhoneBook ? Change::PhoneBook
                                                                                          : Change::Registers,
                                                     &dataFile);
    if (!data)
        return BadInput;
    // The rejects path is checked before the import runs, so a refused path costs no work; the
    // file itself is written only afterwards, and only when some row was rejected.
    if (!rejects.isEmpty() && !mayWrite(rejects, replace, db))
        return BadInput;
    ImportPlan plan;
    const bool imported = ImportWrite::importRows(*data, *input, *target, *onDuplicate, *longValues, dryRun,
                                                  &plan, &error, progress.reading());
    // The progress line is ended before any message, so the two never share a line.
    progress.done();
    // A failure with an input error is the source's, and is named with the source; any other
    // failure comes from the store and is detailed only in the log.
    if (!imported && !input->error().isEmpty()) {
        say(input->error() + QStringLiteral(": ") + source);
        return BadInput;
    }
    if (!imported) {
        qCWarning(lcApp).noquote() << "import failed:" << error;
        say(QStringLiteral("שמירת הנתונים נכשלה; דבר לא נשמר"));
        return BadInput;
    }
    report(plan, dryRun);
    if (!rejects.isEmpty() && plan.count(ImportRow::Reject) > 0
        && !SafeFile::write(rejects, plan.rejectsFile(), SafeFile::Existing::Replace, &error))
        return cannotWrite(rejects, error);
    return plan.allTaken() ? Success : Findings;
}

int exportEntries(QStringList args)
{
    const bool replace = takeFlag(&args, QStringLiteral("--replace"));
    const bool withLines = takeFlag(&args, QStringLiteral("--with-lines"));
    QString format, out, db;
    if (!takeOption(&args, QStringLiteral("--format"), &format)
        || !takeOption(&args, QStringLiteral("--out"), &out)
        || !takeOption(&args, QStringLiteral("--db"), &db) || args.size() != 1)
        return BadArguments;
    const std::optional<ImportTarget> target = targetFromName(args.at(0));
    const std::optional<Directory::Format> directory = Directory::formatFromName(format);
    const bool csv = format == QLatin1String("csv") || format == QLatin1String("csv-1255");
    const bool vcard = format == QLatin1String("vcard");
    // vCard is offered only for the phone book, and --with-lines only for extensions written as a
    // directory.
    if (!target || !(csv || vcard || directory) || (vcard && target != ImportTarget::PhoneBook)
        || (withLines && (target != ImportTarget::Extensions || !directory)))
        return BadArguments;
    // A Cisco directory's further pages lie beside the first, named in its "Next" key.
    const QString first = out.isEmpty() ? QStringLiteral("directory.xml") : out;
    // Only the file name is returned, without the first page's folder; output to standard output
    // still gets page names based on directory.xml.
    const auto nextPage = [&first](int page) {
        return QFileInfo(Directory::pagePath(first, page)).fileName();
    };

    QString dataFile;
    const std::unique_ptr<DataStore> data = openData(db, Change::Nothing, &dataFile);
    if (!data)
        return BadInput;
    // With no --out the entries go to standard output, and there is no file to protect.
    if (!out.isEmpty() && !mayWrite(out, replace, db))
        return BadInput;

    QString error;
    QList<QByteArray> documents;
    QStringList refused;
    TerminalProgress progress;
    // Only csv-1255 asks for Windows-1255, and the encoding is passed only to the CSV writers.
    const Encoding encoding = format == QLatin1String("csv-1255") ? Encoding::Windows1255 : Encoding::Utf8;
    if (*target == ImportTarget::PhoneBook) {
        QList<PhoneBookEntry> entries;
        if (!data->phoneBook().entries(&entries, &error))
            return cannotOpen(dataFile, error);
        PhoneBookRules::sortByName(&entries);
        if (csv) {
            if (std::optional<QByteArray> bytes =
                    phoneBookCsv(entries, encoding, &refused, progress.exporting()))
                documents.append(*bytes);
        } else if (vcard) {
            documents.append(VCard::write(entries, progress.exporting()));
        } else {
            documents = Directory::write(*directory, Directory::fromPhoneBook(entries),
                                         QStringLiteral("ספר טלפונים"), nextPage, progress.exporting());
        }
    } else {
        const RegisterKind kind = registerKind(*target);
        // Each list as the register's window first shows it: by number, numbers as numbers.
        QCollator collator;
        collator.setNumericMode(true);
        QList<RegisterEntry> entries;
        // The chosen list is read first; the lines follow only for extensions with --with-lines.
        // When the chosen list is itself the lines, the first pass ends the loop.
        for (const RegisterKind list : {kind, RegisterKind::Lines}) {
            if (list == RegisterKind::Lines && kind == RegisterKind::Extensions && !withLines)
                break;
            QList<RegisterEntry> read;
            if (!data->registers().entries(list, &read, &error))
                return cannotOpen(dataFile, error);
            // stable_sort keeps equal numbers in their stored order; numeric mode puts 9 before
            // 10, where plain text order would put 10 first.
            std::stable_sort(read.begin(), read.end(),
                             [&collator](const RegisterEntry &a, const RegisterEntry &b) {
                                 return collator.compare(a.number, b.number) < 0;
                             });
            entries += read;
            if (list == RegisterKind::Lines)
                break;
        }
        if (csv) {
            if (std::optional<QByteArray> bytes =
                    registerCsv(entries, kind, encoding, &refused, progress.exporting()))
                documents.append(*bytes);
        } else {
            const QString title = kind == RegisterKind::Lines ? QStringLiteral("קווים")
                                  : withLines                 ? QStringLiteral("שלוחות וקווים")
                                                              : QStringLiteral("שלוחות");
            documents = Directory::write(*directory, Directory::fromRegister(entries), title, nextPage,
                                         progress.exporting());
        }
    }
    progress.done();
    // Any row that Windows-1255 cannot hold stops the export, and nothing is written.
    if (!refused.isEmpty()) {
        say(QStringLiteral("בקידוד Windows-1255 אין מקום לתווים של הרשומות האלה; דבר לא נכתב:"));
        for (const QString &row : refused)
            say(QStringLiteral("  ") + row);
        return Findings;
    }
    if (out.isEmpty()) {
        // Standard output takes a single document, so a directory of several pages needs --out.
        if (documents.size() > 1) {
            say(QStringLiteral("הספרייה נכתבת בכמה דפים; יש לתת ‎--out FILE"));
            return BadInput;
        }
        // value(0) gives an empty array when no document was made.
        return writeOut(documents.value(0)) ? Success : BadInput;
    }
    for (qsizetype page = 0; page < documents.size(); ++page) {
        const QString path = Directory::pagePath(out, int(page) + 1);
        // Each page after the first is checked before it is written; a refusal ends the run with
        // the earlier pages already written.
        if (page > 0 && !mayWrite(path, replace, db))
            return BadInput;
        if (!writeFile(path, documents.at(page), &error))
            return cannotWrite(path, error);
    }
    return Success;
}

} // namespace Cli
