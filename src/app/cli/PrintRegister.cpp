#include "app/cli/PrintRegister.h"

#include "app/cli/Common.h"
#include "domain/paper/RegisterPaper.h"
#include "storage/DataFile.h"

#include <QDate>
#include <QElapsedTimer>
#include <QTextStream>
#include <QThread>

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
    ~PrintMeter()
    {
        if (m_shown)
            std::fputs("\r\033[K", stderr);
    }

    bool operator()(qint64 done, qint64 total)
    {
        if (!m_decided) {
            m_shown = total >= LongPrint && ::isatty(STDERR_FILENO) == 1;
            m_decided = true;
        }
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
    bool m_decided = false;
    bool m_shown = false;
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

// The register's entries from the data file, in the order the register
// window first shows them: Success, or the status to end with after saying why.
int readEntries(const QString &db, RegisterKind kind, QList<RegisterEntry> *entries)
{
    QString path;
    std::unique_ptr<DataStore> file = openData(db, Change::Nothing, &path);
    if (!file)
        return BadInput;
    QString error;
    if (!file->registers().entries(kind, entries, &error))
        return cannotOpen(path, error);
    file.reset();
    if (entries->isEmpty()) {
        say(QStringLiteral("אין ערכים בטבלה"));
        return Findings;
    }
    Paper::sortByNumber(entries);
    return Success;
}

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
    if (isDataFile(pdf, db))
        return BadInput;

    // Opening the data file (its key's derivation) is the longest part of a
    // print's start: the entries are read on a thread of their own while the
    // first page is begun. The thread alone touches the data file; a QThread,
    // for a server's store makes its notifier and timers where it runs.
    int read = Success;
    QList<RegisterEntry> entries;
    const auto joined = [](QThread *thread) {
        thread->wait();
        delete thread;
    };
    const std::unique_ptr<QThread, decltype(joined)> reading(
        QThread::create([&] { read = readEntries(db, kind, &entries); }), joined);
    reading->start();
    const auto source = [&](QList<RegisterEntry> *out) {
        reading->wait();
        *out = std::move(entries);
        return read == Success;
    };

    PrintMeter meter;
    QString error;
    bool cancelled = false;
    {
        const StopOnSignals stop;
        const auto progress = [&meter](qint64 done, qint64 total) {
            return stopSignal == 0 && meter(done, total);
        };
        if (Paper::writeRegisterPdfFrom(pdf, source, Paper::registerColumns(kind), QDate::currentDate(),
                                        progress, &error, &cancelled))
            return Success;
    }
    reading->wait();
    if (read != Success)
        return read;
    if (cancelled && stopSignal != 0) {
        say(QStringLiteral("ההדפסה הופסקה; הקובץ לא נכתב"));
        return 128 + int(stopSignal);
    }
    return cannotWrite(pdf, error);
}

} // namespace Cli
