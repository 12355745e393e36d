// Register and phone book speed: fill, sort and search with 10,000 entries,
// fill and memory with 100,000, and a plain scan of the same rows through the
// data layer for comparison; an add to a register of 100,000, the phone book
// opened with 100,000 names, and the register opened with 1,000,000
// extensions in a process of its own, so that its peak memory is its own.

#include "PeakMemory.h"
#include "support/TestFolder.h"
#include "widgets/Grid.h"
#include "windows/Session.h"
#include "windows/phonebook/PhoneBookWindow.h"
#include "windows/registers/AddRegisterEntryDialog.h"
#include "windows/registers/RegisterWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

// Fills a table with count entries: numbers in no order, Hebrew names and departments.
void fillTable(const TestFolder &folder, const QString &table, int count)
{
    folder.sql(
        QStringLiteral("DELETE FROM %1;"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                       "INSERT INTO %1 (data_number, data_name, data_group) "
                       "SELECT (i * 7919) %% 1000003, 'כהן ישראל ' || i, 'מחלקה ' || (i %% 40) FROM n;")
            .arg(table)
            .arg(count)
            .replace(QLatin1String("%%"), QLatin1String("%")));
}

void fillPhoneBook(const TestFolder &folder, int count)
{
    folder.sql(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO my_phone (name, phone1, phone2, address, email, remark) "
                       "SELECT 'לוי דוד ' || ((i * 7919) % 100003), '03-' || i, '', 'רחוב הרצל ' || i, "
                       "'', '' FROM n;")
            .arg(count));
}

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The processor time of this thread is kept beside the wall time: the machine
// is shared, and under load the wall time counts the other programs' turns.
double lastCpuMs = 0;

double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    const double cpu = threadCpuMs();
    timer.start();
    work();
    lastCpuMs = threadCpuMs() - cpu;
    return double(timer.nsecsElapsed()) / 1e6;
}

// The median of several runs, so one slow run does not decide; the median
// processor time in medianCpuMs.
double medianCpuMs = 0;
double median(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    std::vector<double> cpuTimes;
    for (int i = 0; i < runs; ++i) {
        times.push_back(milliseconds(work));
        cpuTimes.push_back(lastCpuMs);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    medianCpuMs = cpuTimes[cpuTimes.size() / 2];
    return times[times.size() / 2];
}

void report(const char *name, double value, const char *unit)
{
    std::printf("BENCH %s %.2f %s\n", name, value, unit);
    std::fflush(stdout);
}

// What the windows under measure share.
Session session;

void openDatabase(const TestFolder &folder)
{
    session.store = folder.openStore();
    if (!session.store)
        qFatal("cannot open the benchmark's data file");
}

// The register opened on the data file of folder, with its peak memory: run
// as a second process of this program.
int openMillion(const QString &folder)
{
    session.store = DataFile::openInFolder(folder);
    if (!session.store)
        qFatal("cannot open the benchmark's data file");
    report("register_open_1m_ms", milliseconds([] {
               auto *window = new RegisterWindow(session);
               window->show();
               window->repaint();
           }),
           "ms");
    report("register_open_1m_cpu_ms", lastCpuMs, "ms");
    report("register_open_1m_peak_mb", peakRssMb(), "MB");
    return 0;
}

// From OK in the add dialog until the register shows the new entry: the
// dialog is answered from inside its own event loop.
double addOne(RegisterWindow &window, const QString &number)
{
    QElapsedTimer timer;
    double cpu = 0;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<AddRegisterEntryDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            qFatal("the add dialog did not open");
        dialog->txtInput->setText(number);
        dialog->txtName->setText(QStringLiteral("חדש ") + number);
        cpu = threadCpuMs();
        timer.start();
        dialog->cmdOK_Click();
    });
    window.cmdAddData_Click();
    window.repaint();
    lastCpuMs = threadCpuMs() - cpu;
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--open-1m") == 0)
        return openMillion(QString::fromLocal8Bit(argv[2]));
    TestFolder folder;

    // 10,000 extensions: opening the register is the fill, the sort and the first paint.
    fillTable(folder, QStringLiteral("stations"), 10000);
    openDatabase(folder);
    report("register_fill_10k_ms",
           median(5,
                  [] {
                      RegisterWindow window(session);
                      window.show();
                      window.repaint();
                  }),
           "ms");

    RegisterWindow window(session);
    window.show();
    bool descending = true;
    report("register_sort_10k_ms",
           median(7,
                  [&] {
                      window.GridData->sort(descending ? Qt::DescendingOrder : Qt::AscendingOrder);
                      descending = !descending;
                  }),
           "ms");

    // One keystroke each, ending on names near the end of the sorted grid.
    const QStringList typed{QStringLiteral("כ"), QStringLiteral("כה"), QStringLiteral("כהן ישראל 9"),
                            QStringLiteral("כהן ישראל 99"), QStringLiteral("כהן ישראל 999")};
    double searchTotal = 0;
    int keystrokes = 0;
    for (int round = 0; round < 5; ++round) {
        for (const QString &text : typed) {
            searchTotal += milliseconds([&] { window.Text1->setText(text); });
            ++keystrokes;
        }
        window.Text1->clear();
    }
    report("register_search_10k_ms", searchTotal / keystrokes, "ms");
    window.close();

    // 10,000 phone book entries.
    fillPhoneBook(folder, 10000);
    openDatabase(folder);
    report("phonebook_fill_10k_ms",
           median(5,
                  [] {
                      PhoneBookWindow book(session);
                      book.show();
                      book.repaint();
                  }),
           "ms");

    // 100,000 extensions: the register's fill against a plain scan of the same rows.
    session.store.reset();
    fillTable(folder, QStringLiteral("stations"), 100000);
    openDatabase(folder);
    const std::unique_ptr<Database> raw = folder.open();
    report("raw_scan_100k_ms",
           median(3,
                  [&] {
                      qsizetype characters = 0;
                      raw->forEachRow(
                          QStringLiteral(
                              "SELECT data_number, data_name, data_group FROM stations ORDER BY rowid"),
                          {}, [&characters](const QStringList &, QStringList &row) {
                              characters += row[0].size() + row[1].size() + row[2].size();
                          });
                      if (characters == 0)
                          qFatal("the scan read nothing");
                  }),
           "ms");
    {
        RegisterWindow big(session);
        big.show();
        report("register_fill_100k_ms",
               median(3,
                      [&] {
                          big.Fill_Grid();
                          big.repaint();
                      }),
               "ms");
        report("register_100k_rss_mb", peakRssMb(), "MB");
        int added = 0;
        std::vector<double> adds;
        std::vector<double> addCpu;
        for (int i = 0; i < 5; ++i) {
            adds.push_back(addOne(big, QStringLiteral("2%1").arg(++added, 6, 10, QLatin1Char('0'))));
            addCpu.push_back(lastCpuMs);
        }
        std::sort(adds.begin(), adds.end());
        std::sort(addCpu.begin(), addCpu.end());
        report("register_add_100k_ms", adds[adds.size() / 2], "ms");
        report("register_add_100k_cpu_ms", addCpu[addCpu.size() / 2], "ms");
    }

    // 100,000 phone book entries.
    session.store.reset();
    folder.sql(QStringLiteral("DELETE FROM my_phone;"));
    fillPhoneBook(folder, 100000);
    openDatabase(folder);
    report("phonebook_open_100k_ms",
           median(3,
                  [] {
                      PhoneBookWindow book(session);
                      book.show();
                      book.repaint();
                  }),
           "ms");
    report("phonebook_open_100k_cpu_ms", medianCpuMs, "ms");

    // 1,000,000 extensions, opened by a second process.
    session.store.reset();
    fillTable(folder, QStringLiteral("stations"), 1000000);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open-1m"), folder.path()});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        qFatal("the register could not be opened with 1,000,000 extensions");
    std::fputs(child.readAllStandardOutput().constData(), stdout);
    return 0;
}
