// Start-up of the real program against a floor program (floor_startup.cpp),
// both release builds on the offscreen platform, each with the same price.mdb
// beside it: the time from process start until the main window has finished
// its first paint, and until the guide window has finished its first paint
// (the main window's start timer included, as the guide loads during it), and
// each program's peak resident memory until it is idle with its windows shown.
// Medians of several alternating runs.

#include "storage/Database.h"
#include "storage/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr int Runs = 5;

double monotonicMs()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Run {
    double firstPaintMs = -1; // from spawn
    double guideShownMs = -1;
    double startTimerMs = -1; // the part of guideShownMs the start timer waits
    double peakRssKb = -1;
};

// A number from the "Name:" line of /proc/pid/status, -1 when not there.
double statusValue(pid_t pid, const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toDouble();
    }
    return -1;
}

// The CPU time the process has used so far, in clock ticks.
long long cpuTicks(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLongLong() + fields.value(12).toLongLong();
}

// Waits until the process has used no CPU for 300 ms (at most 10 s).
void waitUntilIdle(pid_t pid)
{
    const double deadline = monotonicMs() + 10000;
    long long last = cpuTicks(pid);
    int quiet = 0;
    while (quiet < 3 && monotonicMs() < deadline) {
        usleep(100000);
        const long long now = cpuTicks(pid);
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
}

// The monotonic stamp of a "pbxguide startup: <what> <ms> ms monotonic" line.
std::optional<double> stamp(const std::string &line, const char *what)
{
    const std::string prefix = std::string("pbxguide startup: ") + what + " ";
    if (line.rfind(prefix, 0) != 0)
        return std::nullopt;
    return std::strtod(line.c_str() + prefix.size(), nullptr);
}

std::optional<Run> runOnce(const QString &program, bool waitForGuide)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);

    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        if (std::strncmp(*e, "PBX_TRACE_STARTUP=", 18) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
            env.emplace_back(*e);
    }
    env.emplace_back("PBX_TRACE_STARTUP=1");
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const QByteArray path = QFile::encodeName(program);
    char *argv[] = {const_cast<char *>(path.constData()), nullptr};

    pid_t pid = 0;
    const double spawned = monotonicMs();
    const int rc = posix_spawn(&pid, path.constData(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return std::nullopt;
    }

    Run run;
    std::string pending;
    const double deadline = spawned + 30000;
    while (monotonicMs() < deadline && (run.firstPaintMs < 0 || (waitForGuide && run.guideShownMs < 0))) {
        pollfd fd = {pipeFds[0], POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        pending.append(buffer, size_t(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            const std::string line = pending.substr(0, end);
            if (auto at = stamp(line, "first-paint"))
                run.firstPaintMs = *at - spawned;
            if (auto at = stamp(line, "guide-shown")) {
                run.guideShownMs = *at - spawned;
                if (const size_t timer = line.find("start timer included: "); timer != std::string::npos)
                    run.startTimerMs = std::strtod(line.c_str() + timer + 22, nullptr);
            }
        }
    }
    // The peak so far, once the windows are shown and the program has settled.
    waitUntilIdle(pid);
    run.peakRssKb = statusValue(pid, "VmHWM");
    kill(pid, SIGTERM);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    close(pipeFds[0]);
    if (run.firstPaintMs < 0 || (waitForGuide && run.guideShownMs < 0))
        return std::nullopt;
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A program folder holding a copy of program and a fresh data file.
QString prepare(const QTemporaryDir &dir, const QString &program)
{
    const QString target = QDir(dir.path()).filePath(QFileInfo(program).fileName());
    QFile::copy(program, target);
    QString error;
    if (!Database::create(Settings::dataFilePath(dir.path()),
                          QString::fromLatin1(Settings::DefaultDatabasePassword), &error))
        std::fprintf(stderr, "bench_startup: %s\n", qPrintable(error));
    return target;
}

} // namespace

int main()
{
    QTemporaryDir oursDir;
    QTemporaryDir floorDir;
    const QString ours = prepare(oursDir, QStringLiteral(PBXGUIDE_PATH));
    const QString floor = prepare(floorDir, QStringLiteral(FLOOR_PATH));

    std::vector<double> paint, guide, timer, floorPaint, rss, floorRss;
    // One unmeasured run of each warms the file cache.
    runOnce(ours, true);
    runOnce(floor, false);
    for (int i = 0; i < Runs; ++i) {
        const auto a = runOnce(ours, true);
        const auto b = runOnce(floor, false);
        if (!a || !b) {
            std::fprintf(stderr, "bench_startup: a run did not report its start-up\n");
            return 1;
        }
        paint.push_back(a->firstPaintMs);
        guide.push_back(a->guideShownMs);
        timer.push_back(a->startTimerMs);
        rss.push_back(a->peakRssKb);
        floorPaint.push_back(b->firstPaintMs);
        floorRss.push_back(b->peakRssKb);
    }
    const double paintMs = median(paint);
    const double floorMs = median(floorPaint);
    const double rssKb = median(rss);
    const double floorKb = median(floorRss);
    std::printf("BENCH startup_paint_ms %.1f ms\n", paintMs);
    std::printf("BENCH startup_floor_ms %.1f ms\n", floorMs);
    std::printf("BENCH startup_ratio %.2f x\n", paintMs / floorMs);
    std::printf("BENCH startup_rss_kb %.0f kB\n", rssKb);
    std::printf("BENCH startup_floor_rss_kb %.0f kB\n", floorKb);
    std::printf("BENCH startup_rss_ratio %.3f x\n", rssKb / floorKb);
    std::printf("BENCH guide_shown_ms %.1f ms\n", median(guide));
    // The part of guide_shown_ms that the main window's start timer waits.
    std::printf("BENCH guide_shown_start_timer_ms %.0f ms\n", median(timer));
    return 0;
}
