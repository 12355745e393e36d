#include "guide/frm02TDA.h"
#include "shell/SingleInstance.h"
#include "shell/frm01Main.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <sys/socket.h>
#include <unistd.h>

namespace {

double monotonicMs()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// PBX_TRACE_STARTUP=1 prints two lines to standard error, for measuring the
// start-up: when the main window first paints, and when the guide window first
// paints after the start timer showed it, less the timer's interval. Each line
// gives the monotonic clock in ms and the ms since main() began.
class StartupTrace : public QObject {
public:
    StartupTrace(double started, frm01Main *window) : m_started(started), m_window(window)
    {
        if (window->Timer1->isActive())
            m_timerWait = window->Timer1->interval();
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!m_painted && widget->window() == m_window) {
            m_painted = true;
            print("first-paint", monotonicMs());
        }
        QWidget *guide = m_window->guide();
        if (!m_guideShown && guide && (widget == guide || guide->isAncestorOf(widget))) {
            m_guideShown = true;
            print("guide-shown", monotonicMs() - m_timerWait);
        }
        if (m_painted && (m_guideShown || !m_window->startupSucceeded()))
            qApp->removeEventFilter(this);
        return false;
    }

private:
    void print(const char *what, double at) const
    {
        std::fprintf(stderr, "pbxguide startup: %s %.3f ms monotonic, %.3f ms after main\n", what, at,
                     at - m_started);
        std::fflush(stderr);
    }

    double m_started;
    frm01Main *m_window;
    double m_timerWait = 0;
    bool m_painted = false;
    bool m_guideShown = false;
};

int signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

// A session logout or a kill asks the window to close, so that it unloads its
// children and releases the data file as the exit button does. The signals are
// caught from the start; one that comes before the window is up waits in the
// pipe and closes the window as soon as the event loop runs.
bool catchTerminate()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    return true;
}

void closeOnTerminate(QWidget *window)
{
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &byte, 1);
        window->close();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    const double started = monotonicMs();
    const bool terminateCaught = catchTerminate();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pbxguide"));

    SingleInstance instance(QCoreApplication::applicationDirPath());
    if (!instance.tryAcquire())
        return 0; // another copy runs: end silently

    frm01Main window;
    if (terminateCaught)
        closeOnTerminate(&window);
    std::unique_ptr<StartupTrace> trace;
    if (qEnvironmentVariableIntValue("PBX_TRACE_STARTUP") == 1)
        trace = std::make_unique<StartupTrace>(started, &window);
    window.show();
    return app.exec();
}
