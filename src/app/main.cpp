#include "app/SingleInstance.h"
#include "app/StartupTrace.h"
#include "windows/main/frm01Main.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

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
