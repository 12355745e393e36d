#include "app/SessionEnd.h"
#include "app/SingleInstance.h"
#include "app/StartupTrace.h"
#include "widgets/ProgramStyle.h"
#include "widgets/QtHebrew.h"
#include "windows/main/MainWindow.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <sys/prctl.h>

namespace {

// The process holds the decrypted entries and the password: no core dump may
// keep them, as password managers do. PBX_ALLOW_CORE_DUMPS=1 lets a developer
// debug a crash.
void keepSecretsOutOfCoreDumps()
{
    if (qEnvironmentVariableIntValue("PBX_ALLOW_CORE_DUMPS") != 1)
        ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

// Without a display the X11 and Wayland platforms abort; a platform chosen
// outright (offscreen, vnc, ...) needs none.
bool hasDisplay()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb"))
        && !platform.startsWith(QLatin1String("wayland")))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void bringToFront(QWidget *window)
{
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

int main(int argc, char *argv[])
{
    const double started = monotonicMs();
    keepSecretsOutOfCoreDumps();
    const bool signalsCaught = SessionEnd::catchSignals();
    if (!hasDisplay()) {
        std::fputs("pbxguide: no display (DISPLAY and WAYLAND_DISPLAY are not set); start it in a desktop "
                   "session\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pbxguide"));
    QApplication::setStyle(new ProgramStyle);
    QtHebrew::install(app);

    SingleInstance instance(QCoreApplication::applicationDirPath());
    if (!instance.tryAcquire()) {
        // Another copy runs: it comes to the front, and this one ends silently.
        instance.askRunningCopyToShow();
        return 0;
    }
    const std::unique_ptr<QTemporaryDir> temporary = SessionEnd::privateTemporaryFolder();

    MainWindow window;
    instance.listen([&window] { bringToFront(&window); });
    if (signalsCaught)
        SessionEnd::endOnSignal(&window);
    std::unique_ptr<StartupTrace> trace;
    if (qEnvironmentVariableIntValue("PBX_TRACE_STARTUP") == 1)
        trace = std::make_unique<StartupTrace>(started, &window);
    window.show();
    const int code = app.exec();
    // After a signal the windows go down with nothing of theirs running: no
    // question is asked, and the data file is released as the window goes.
    return SessionEnd::ended() ? 0 : code;
}
