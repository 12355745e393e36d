#include "app/SingleInstance.h"

#include "storage/Settings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A folder only this user can enter and write.
bool isPrivateFolder(const QString &path)
{
    struct stat info = {};
    const QByteArray name = QFile::encodeName(path);
    return !path.isEmpty() && ::lstat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A private folder under parent, made when missing; empty when parent has none.
QString privateFolderIn(const QString &parent, const QString &name)
{
    if (parent.isEmpty())
        return {};
    QDir().mkpath(parent);
    const QString path = QDir(parent).filePath(name);
    const QByteArray encoded = QFile::encodeName(path);
    ::mkdir(encoded.constData(), 0700);
    return isPrivateFolder(path) ? path : QString();
}

// The address of the socket at path; false when the path is too long for one.
bool socketAddress(const QString &path, sockaddr_un *address)
{
    const QByteArray name = QFile::encodeName(path);
    *address = {};
    address->sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof(address->sun_path))
        return false;
    std::memcpy(address->sun_path, name.constData(), size_t(name.size()));
    return true;
}

} // namespace

QString SingleInstance::privateRuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateFolder(runtime))
        return runtime;
    // Without one, a folder of the user's own in the temporary folder; one
    // that another user made there first is passed over for the user's cache.
    const QString temporary =
        privateFolderIn(QDir::tempPath(), QStringLiteral("pbxguide-%1").arg(::geteuid()));
    if (!temporary.isEmpty())
        return temporary;
    return privateFolderIn(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                           QStringLiteral("pbxguide-runtime"));
}

SingleInstance::SingleInstance(const QString &programFolder)
{
    // One copy per data file: the file's real path names the lock.
    const QString dataFile = Settings::dataFilePath(programFolder);
    const QString real = QFileInfo(dataFile).canonicalFilePath();
    const QByteArray file = (real.isEmpty() ? QFileInfo(dataFile).absoluteFilePath() : real).toUtf8();
    const QString key =
        QString::fromLatin1(QCryptographicHash::hash(file, QCryptographicHash::Sha1).toHex().left(16));
    const QString folder = privateRuntimeFolder();
    // Nowhere private to keep a lock: the program runs unguarded rather than
    // trusting a folder others can write.
    if (folder.isEmpty())
        return;
    m_path = QDir(folder).filePath(QStringLiteral("pbxguide-%1.lock").arg(key));
    m_socketPath = QDir(folder).filePath(QStringLiteral("pbxguide-%1.socket").arg(key));
}

SingleInstance::~SingleInstance()
{
    if (m_serverFd < 0)
        return;
    m_notifier.reset();
    ::close(m_serverFd);
    ::unlink(QFile::encodeName(m_socketPath).constData());
}

void SingleInstance::listen(const std::function<void()> &show)
{
    sockaddr_un address;
    if (m_serverFd >= 0 || !socketAddress(m_socketPath, &address))
        return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    // The lock is held: a socket file there is one a killed copy left.
    ::unlink(address.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::chmod(address.sun_path, 0600) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return;
    }
    m_serverFd = fd;
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this, show] {
        // Each start that knocks is one request to come to the front.
        int knocked = 0;
        while ((knocked = ::accept4(m_serverFd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0) {
            ::close(knocked);
            show();
        }
    });
}

bool SingleInstance::askRunningCopyToShow() const
{
    sockaddr_un address;
    if (!socketAddress(m_socketPath, &address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A copy that hangs does not hold this one for long.
    const timeval wait{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    const bool answered = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (answered)
        ::send(fd, "show\n", 5, MSG_NOSIGNAL);
    ::close(fd);
    return answered;
}

bool SingleInstance::tryAcquire()
{
    if (m_path.isEmpty())
        return true;
    m_lock = std::make_unique<QLockFile>(m_path);
    // Only a dead owner makes a lock stale: a copy may run for days.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    if (m_lock->error() == QLockFile::LockFailedError && removeUnreadableStaleLock() && m_lock->tryLock(0))
        return true;
    m_lock.reset();
    return false;
}

bool SingleInstance::removeUnreadableStaleLock() const
{
    // QLockFile judges a lock by the owner it names; one that names none (its
    // owner died between creating and writing it) it would keep for ever.
    qint64 pid = 0;
    QString host;
    QString application;
    if (m_lock->getLockInfo(&pid, &host, &application))
        return false;
    // A copy starting this instant may not have written its lock yet.
    const QDateTime written = QFileInfo(m_path).lastModified();
    if (!written.isValid() || written.msecsTo(QDateTime::currentDateTime()) < UnwrittenLockGraceMs)
        return false;
    // A running owner holds the lock file locked; nobody does when it is stale.
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        // Only the file looked at: a copy starting beside us may have removed
        // it and made its own in the meantime.
        const QByteArray path = QFile::encodeName(m_path);
        struct stat opened = {};
        struct stat named = {};
        if (::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0
            && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
            removed = ::unlink(path.constData()) == 0;
    }
    ::close(fd);
    return removed;
}
