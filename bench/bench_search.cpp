// Search speed: building the index over the whole guide with 10,000 register
// and 10,000 phone book entries, and the time from a keystroke to the results
// with 100,000 of each.

#include "domain/guide/FamilyTrees.h"
#include "domain/search/SearchIndex.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QStringList FirstNames{"משה",  "דוד", "יוסי", "רונית", "מיכל", "אבי",  "שרה",  "יעל",  "דני",  "נועה",
                             "אורי", "תמר", "עומר", "הילה",  "גיל",  "ליאת", "איתי", "שירה", "Dana", "John"};
const QStringList FamilyNames{"כהן",   "לוי",  "מזרחי", "פרץ",    "ביטון", "אברהם", "פרידמן",
                              "שפירא", "גולן", "Smith", "אזולאי", "דהן",   "חדד",   "גבאי",
                              "קליין", "רוזן", "ברק",   "שמעוני", "Levi",  "נחום"};
const QStringList Departments{"הנהלה", "מכירות", "כספים", "מחסן", "שירות לקוחות", "משאבי אנוש", "רכש", "IT"};
const QStringList Streets{"הרצל", "ויצמן", "בן גוריון", "רוטשילד", "ז'בוטינסקי", "אלנבי", "הנביאים"};

QString name(int i)
{
    return FirstNames[i % FirstNames.size()] + u' ' + FamilyNames[(i / 7) % FamilyNames.size()]
           + (i % 3 == 0 ? QStringLiteral(" %1").arg(i % 997) : QString());
}

QList<RegisterEntry> registerEntries(int count, EntryId first)
{
    QList<RegisterEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.append({first + i, QString::number(100 + (i * 7919) % 900000), name(i),
                        Departments[i % Departments.size()]});
    return entries;
}

QList<PhoneBookEntry> phoneBookEntries(int count)
{
    QList<PhoneBookEntry> entries;
    for (int i = 0; i < count; ++i) {
        PhoneBookEntry entry;
        entry.id = i + 1;
        entry.fields = {name(i * 13 + 5),
                        QStringLiteral("0%1-%2").arg(2 + i % 8).arg(1000000 + (i * 7919) % 8999999),
                        i % 4 == 0 ? QStringLiteral("05%1").arg(10000000 + i) : QString(),
                        QStringLiteral("רחוב %1 %2").arg(Streets[i % Streets.size()]).arg(i % 120),
                        QStringLiteral("user%1@example.co.il").arg(i),
                        i % 5 == 0 ? QStringLiteral("ספק") : QString()};
        entries.append(entry);
    }
    return entries;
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

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(const char *name, double value, const char *unit)
{
    std::printf("BENCH %s %.2f %s\n", name, value, unit);
    std::fflush(stdout);
}

// Every prefix of each text, as the user types it key by key.
QStringList keystrokes()
{
    const QStringList typed{"משה כהן", "חניה", "03-1234", "ח\"מ", "שפירא", "*751", "example", "וכשהנהלה"};
    QStringList texts;
    for (const QString &text : typed) {
        for (qsizetype n = 1; n <= text.size(); ++n)
            texts << text.left(n);
    }
    return texts;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const Family &shown = families().front();

    {
        const QList<RegisterEntry> extensions = registerEntries(5000, 1);
        const QList<RegisterEntry> lines = registerEntries(5000, 100001);
        const QList<PhoneBookEntry> book = phoneBookEntries(10000);
        std::vector<double> times;
        std::vector<double> cpuTimes;
        for (int run = 0; run < 5; ++run) {
            // Built, not torn down, in the time.
            auto index = std::make_unique<Search::SearchIndex>();
            times.push_back(milliseconds([&] {
                index->setCodes(defaultFeatureCodes());
                index->setEntries(extensions, lines, book);
            }));
            cpuTimes.push_back(lastCpuMs);
        }
        report("search_index_ms", median(times), "ms");
        report("search_index_cpu_ms", median(cpuTimes), "ms");
    }

    Search::SearchIndex index;
    index.setCodes(defaultFeatureCodes());
    index.setEntries(registerEntries(90000, 1), registerEntries(10000, 100001), phoneBookEntries(100000));
    std::vector<double> times;
    std::vector<double> cpuTimes;
    int found = 0;
    for (int round = 0; round < 3; ++round) {
        for (const QString &text : keystrokes()) {
            times.push_back(milliseconds([&] { found += index.search(text, shown).total(); }));
            cpuTimes.push_back(lastCpuMs);
        }
    }
    if (found == 0)
        qFatal("the searches found nothing");
    report("search_keystroke_100k_ms", median(times), "ms");
    report("search_keystroke_100k_cpu_ms", median(cpuTimes), "ms");
    std::sort(times.begin(), times.end());
    report("search_keystroke_100k_slowest_ms", times.back(), "ms");
    return 0;
}
