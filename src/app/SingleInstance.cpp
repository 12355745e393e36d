#include "app/SingleInstance.h"

#include "storage/Settings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

SingleInstance::~SingleInstance() = default;

void SingleInstance::listen(const std::function<void()> &show)
{
    if (m_socketPath.isEmpty())
        return;
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is held: a socket file there is one a killed copy left.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath))
        return;
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this, show] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            show();
        }
    });
}

bool SingleInstance::askRunningCopyToShow() const
{
    if (m_socketPath.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(2000))
        return false;
    socket.write("show\n");
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return true;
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
