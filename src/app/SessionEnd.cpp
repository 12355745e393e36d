#include "app/SessionEnd.h"

#include "app/SingleInstance.h"
#include "windows/Ending.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace SessionEnd {

namespace {

int signalPipe[2] = {-1, -1};
bool endedBySignal = false;

void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    errno = saved;
}

} // namespace

bool catchSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return false;
    // A burst of signals must never block the handler.
    ::fcntl(signalPipe[0], F_SETFL, ::fcntl(signalPipe[0], F_GETFL) | O_NONBLOCK);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal, &action, nullptr);
    return true;
}

void endOnSignal(QObject *context)
{
    if (signalPipe[1] < 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier] {
        char bytes[16];
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], bytes, sizeof bytes);
        if (endedBySignal)
            return;
        endedBySignal = true;
        notifier->setEnabled(false);
        // A print job stops at its next page; every loop, a dialog's too,
        // returns, and no new one starts, so the windows are then taken down
        // from the outside in with nothing of theirs still running.
        Ending::request();
        QCoreApplication::exit(0);
    });
}

bool ended()
{
    return endedBySignal;
}

std::unique_ptr<QTemporaryDir> privateTemporaryFolder()
{
    const QString parent = SingleInstance::privateRuntimeFolder();
    if (parent.isEmpty())
        return nullptr;
    auto folder = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/pbxguide-tmp-XXXXXX"));
    if (!folder->isValid())
        return nullptr;
    qputenv("TMPDIR", QFile::encodeName(folder->path()));
    return folder;
}

} // namespace SessionEnd
