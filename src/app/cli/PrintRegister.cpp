#include "app/cli/PrintRegister.h"

#include "app/cli/Common.h"
#include "domain/paper/RegisterPaper.h"
#include "storage/DataFile.h"

#include <QDate>
#include <QElapsedTimer>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <iterator>
#include <signal.h>
#include <unistd.h>

namespace Cli {

namespace {

// How far a long print has come, on one line of a terminal's standard error
// rewritten as it goes; nothing for a short print, nor when standard error is
// a file or a pipe.
class PrintMeter {
public:
    explicit PrintMeter(qsizetype entries) : m_shown(entries >= LongPrint && ::isatty(STDERR_FILENO) == 1) {}
    ~PrintMeter()
    {
        if (m_shown)
            std::fputs("\r\033[K", stderr);
    }

    bool operator()(qint64 done, qint64 total)
    {
        // A tenth of a second apart at most.
        if (!m_shown || (m_clock.isValid() && m_clock.elapsed() < 100 && done < total))
            return true;
        m_clock.start();
        const qint64 perPage = Paper::RegisterRowsPerPage - 1;
        const qint64 pages = (done + perPage - 1) / perPage;
        QTextStream(stderr)
            << QStringLiteral("\r\033[Kהודפסו %1 מתוך %2 רשומות, %3 עמודים").arg(done).arg(total).arg(pages);
        std::fflush(stderr);
        return true;
    }

    // Entries from which a print counts as long: some twenty pages.
    static constexpr qsizetype LongPrint = 500;

private:
    bool m_shown;
    QElapsedTimer m_clock;
};

// The signal that asked the print to stop, 0 while none did.
volatile std::sig_atomic_t stopSignal = 0;

void askToStop(int signal)
{
    stopSignal = signal;
}

// While it lives, an interrupt, a hang-up or a termination stops the print
// after its current page instead of ending the process: the half-written
// PDF is then removed, not left beside the target.
class StopOnSignals {
public:
    StopOnSignals()
    {
        struct sigaction action = {};
        action.sa_handler = askToStop;
        sigemptyset(&action.sa_mask);
        for (int i = 0; i < int(std::size(Signals)); ++i)
            sigaction(Signals[i], &action, &m_before[i]);
    }
    ~StopOnSignals()
    {
        for (int i = 0; i < int(std::size(Signals)); ++i)
            sigaction(Signals[i], &m_before[i], nullptr);
    }

private:
    static constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction m_before[std::size(Signals)] = {};
};

} // namespace

bool wantsRegisterPrint(const QStringList &args)
{
    return !args.isEmpty()
           && (args.first() == QLatin1String("register") || args.first() == QLatin1String("lines"));
}

int printRegister(QStringList args)
{
    QString pdf, db;
    if (!takeOption(&args, QStringLiteral("--pdf"), &pdf) || !takeOption(&args, QStringLiteral("--db"), &db)
        || args.size() != 1 || pdf.isEmpty() || !wantsRegisterPrint(args))
        return BadArguments;
    const RegisterKind kind =
        args.first() == QLatin1String("lines") ? RegisterKind::Lines : RegisterKind::Extensions;
    const QString path = dataFilePath(db);
    if (isDataFile(pdf, db))
        return BadInput;
    QString error;
    QString message;
    std::unique_ptr<DataFile> file = DataFile::openExisting(path, &error, &message);
    if (!file)
        return cannotOpen(path, error, message);
    QList<RegisterEntry> entries;
    if (!file->registers().entries(kind, &entries, &error))
        return cannotOpen(path, error);
    file.reset();
    if (entries.isEmpty()) {
        say(QStringLiteral("אין ערכים בטבלה"));
        return Findings;
    }

    // In the order the register window first shows them.
    Paper::sortByNumber(&entries);
    PrintMeter meter(entries.size());
    bool cancelled = false;
    {
        const StopOnSignals stop;
        const auto progress = [&meter](qint64 done, qint64 total) {
            return stopSignal == 0 && meter(done, total);
        };
        if (Paper::writeRegisterPdf(pdf, entries, Paper::registerColumns(kind), QDate::currentDate(),
                                    progress, &error, &cancelled))
            return Success;
    }
    if (cancelled && stopSignal != 0) {
        say(QStringLiteral("ההדפסה הופסקה; הקובץ לא נכתב"));
        return 128 + int(stopSignal);
    }
    return cannotWrite(pdf, error);
}

} // namespace Cli
