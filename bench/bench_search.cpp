// Search speed: building the index over the whole guide with 10,000 register
// and 10,000 phone book entries; the search alone with 100,000 of each; and in
// the main window, the time from a key press in the search field to the
// results list updated and painted, with 100,000 of each in the data file:
// the first one right after start-up and the field's focus, then the rest.

#include "domain/guide/FamilyTrees.h"
#include "domain/search/SearchIndex.h"
#include "support/TestFolder.h"
#include "support/gui/Typing.h"
#include "widgets/FoundList.h"
#include "windows/guide/GuideWindow.h"
#include "windows/main/MainWindow.h"
#include "windows/main/SearchBar.h"
#include "windows/main/SearchEntries.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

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

// Pools of names written fixed-width into SQL, so that the data file gets the
// same kind of entries as the lists above.
QString sqlPool(const QStringList &names, int width)
{
    QString pool;
    for (const QString &name : names)
        pool += name.leftJustified(width, u' ', true);
    return pool;
}

void fillDataFile(const TestFolder &folder, int extensions, int lines, int book)
{
    const QString first = sqlPool(FirstNames, 6);
    const QString family = sqlPool(FamilyNames, 8);
    const QString departments = sqlPool(Departments, 14);
    const QString nameSql = QStringLiteral("trim(substr('%1', (i %% %2) * 6 + 1, 6)) || ' ' || "
                                           "trim(substr('%3', ((i / 7) %% %4) * 8 + 1, 8))")
                                .arg(first)
                                .arg(FirstNames.size())
                                .arg(family)
                                .arg(FamilyNames.size());
    const auto registerSql = [&](const QString &table, int count, int offset) {
        return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO %2 (data_number, data_name, data_group) "
                              "SELECT 100 + ((i + %3) * 7919) %% 900000, %4, "
                              "trim(substr('%5', (i %% %6) * 14 + 1, 14)) FROM n;")
            .arg(count)
            .arg(table)
            .arg(offset)
            .arg(nameSql, departments)
            .arg(Departments.size());
    };
    QString sql = registerSql(QStringLiteral("stations"), extensions, 0)
                  + registerSql(QStringLiteral("lines"), lines, extensions);
    sql += QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                          "INSERT INTO my_phone (name, phone1, phone2, address, email, remark) "
                          "SELECT %2, '0' || (2 + i %% 8) || '-' || (1000000 + (i * 7919) %% 8999999), "
                          "CASE WHEN i %% 4 = 0 THEN '05' || (10000000 + i) ELSE '' END, "
                          "'רחוב הרצל ' || (i %% 120), 'user' || i || '@example.co.il', "
                          "CASE WHEN i %% 5 = 0 THEN 'ספק' ELSE '' END FROM n;")
               .arg(book)
               .arg(QString(nameSql)
                        .replace(QStringLiteral("(i "), QStringLiteral("(i * 13 + 5 "))
                        .replace(QStringLiteral("((i / 7)"), QStringLiteral("(((i * 13 + 5) / 7)")));
    folder.sql(sql.replace(QLatin1String("%%"), QLatin1String("%")));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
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
    report("search_query_100k_ms", median(times), "ms");
    report("search_query_100k_cpu_ms", median(cpuTimes), "ms");
    // The first keystroke's query alone: one letter reaches the most words.
    times.clear();
    for (int round = 0; round < 5; ++round)
        times.push_back(milliseconds([&] { found += index.search(QStringLiteral("א"), shown).total(); }));
    report("search_query_one_letter_100k_ms", median(times), "ms");

    // The main window on a data file with 100,000 register and 100,000 phone
    // book entries: a key press in the field to the list shown and painted.
    TestFolder folder;
    fillDataFile(folder, 90000, 10000, 100000);
    MainWindow window(MainWindowOptions{folder.path(), {}});
    auto *field = window.findChild<QLineEdit *>(QStringLiteral("txtFind"));
    auto *list = window.findChild<FoundList *>(QStringLiteral("lstFound"));
    SearchEntries &entries = window.searchBar()->entries();
    QElapsedTimer sinceShown;
    sinceShown.start();
    window.show();
    while (!window.guide() || !window.guide()->isVisible())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The entries are read on a thread after start-up: how long until they
    // are in, and then the first keystroke, which no longer reads them.
    while (entries.reading() || !entries.fresh())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    report("search_entries_read_100k_ms", double(sinceShown.nsecsElapsed()) / 1e6, "ms");
    // The user comes to the field as they can (Ctrl+F, a click, "/"), which
    // gets the search ready, and types a moment later.
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        qFatal("the main window did not become active");
    const double focusMs = milliseconds([&] { QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier); });
    if (!field->hasFocus())
        qFatal("Ctrl+F did not put the focus in the search field");
    report("search_focus_ms", focusMs, "ms");
    report("search_focus_cpu_ms", lastCpuMs, "ms");
    QTest::qWait(150);
    const double first = milliseconds([&] {
        typeText(field, QStringLiteral("א"));
        list->repaint();
    });
    report("search_first_keystroke_100k_ms", first, "ms");
    report("search_first_keystroke_100k_cpu_ms", lastCpuMs, "ms");
    times.clear();
    cpuTimes.clear();
    for (int round = 0; round < 3; ++round) {
        for (const QString &text : keystrokes()) {
            field->setText(text.chopped(1));
            times.push_back(milliseconds([&] {
                typeText(field, text.right(1));
                list->repaint();
            }));
            cpuTimes.push_back(lastCpuMs);
        }
    }
    if (list->count() == 0)
        qFatal("the window's searches found nothing");
    report("search_keystroke_100k_ms", median(times), "ms");
    report("search_keystroke_100k_cpu_ms", median(cpuTimes), "ms");
    std::sort(times.begin(), times.end());
    report("search_keystroke_100k_slowest_ms", times.back(), "ms");
    return 0;
}
