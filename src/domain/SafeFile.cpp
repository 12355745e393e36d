/*
 * Carries out the all-or-nothing file write. write puts the bytes in a hidden temporary file
 * beside the target, checks each piece, flushes and syncs it, and sets its mode. It then links or
 * renames the file into place and syncs the folder. While a temporary file exists, its path sits
 * in a fixed table of slots, so the signal handler can unlink it without Qt or allocation; a
 * scoped guard forgets the slot on every return path. installSignalHandlers must have run for that
 * removal to happen, and write reads the test byte limit once per call.
 */
#include "domain/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

namespace {

// The signal handler may only touch what is async-signal-safe: fixed buffers
// and atomics, no Qt.
constexpr int MaxTemporaries = 8;
constexpr size_t MaxPathBytes = 4096;
struct Slot {
    std::atomic<bool> used{false};
    char path[MaxPathBytes];
};
// At most MaxTemporaries paths at once; removeOnSignal skips a path when every slot is taken or
// when the path's bytes and terminator do not fit.
std::array<Slot, MaxTemporaries> temporaries;

std::atomic<qint64> failAfter{-1};

void onSignal(int number)
{
    // The handler uses _exit rather than exit, so no Qt or atexit code runs inside it.
    for (Slot &slot : temporaries) {
        if (slot.used.load())
            ::unlink(slot.path);
    }
    ::_exit(128 + number);
}

bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool fail(QString *reason, const QString &why)
{
    if (reason)
        *reason = why;
    return false;
}

} // namespace

void removeOnSignal(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (size_t(bytes.size()) >= MaxPathBytes)
        return;
    for (Slot &slot : temporaries) {
        if (slot.used.load())
            continue;
        std::memcpy(slot.path, bytes.constData(), size_t(bytes.size()) + 1);
        // used is set only after the path and its terminator are copied, so the handler never
        // unlinks a half-written path.
        slot.used.store(true);
        return;
    }
}

void forget(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    for (Slot &slot : temporaries) {
        if (slot.used.load() && bytes == slot.path) {
            slot.used.store(false);
            return;
        }
    }
}

void installSignalHandlers()
{
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
}

void failWritesAfter(qint64 bytes)
{
    failAfter.store(bytes);
}

bool write(const QString &path, const QByteArray &bytes, Existing existing, QString *reason, bool *exists)
{
    if (exists)
        *exists = false;
    // A link is written through, as an editor would: the file it names is replaced.
    const QFileInfo named(path);
    const QString resolved =
        existing == Existing::Replace && named.isSymLink() ? named.symLinkTarget() : path;
    const QFileInfo target(resolved);
    if (target.isDir())
        return fail(reason, QStringLiteral("the target is a folder"));
    if (existing == Existing::Keep && (target.exists() || target.isSymLink())) {
        if (exists)
            *exists = true;
        return fail(reason, QStringLiteral("the file exists"));
    }
    const QString folder = target.absolutePath();
    // The temporary file is made in the target's own folder, so the final rename or link stays
    // within one file system.
    QTemporaryFile temporary(QDir(folder).filePath(QStringLiteral(".%1-XXXXXX").arg(target.fileName())));
    if (!temporary.open())
        return fail(reason, temporary.errorString());
    const QString temporaryPath = temporary.fileName();
    removeOnSignal(temporaryPath);
    struct Forget {
        QString path;
        ~Forget() { forget(path); }
    } forgetLater{temporaryPath};

    // Written in pieces so that a short write is seen where it happens.
    const qint64 limit = failAfter.load();
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 piece = std::min<qint64>(bytes.size() - done, 64 * 1024);
        // The limit counts from the start of this call. With a limit of 100000, the first 64 KiB
        // piece (0 to 65536) is written and the second (up to 131072) fails before any of it is
        // written.
        if (limit >= 0 && done + piece > limit)
            return fail(reason, QString::fromLocal8Bit(std::strerror(ENOSPC)));
        const qint64 written = temporary.write(bytes.constData() + done, piece);
        if (written <= 0)
            return fail(reason, temporary.errorString());
        done += written;
    }
    if (!temporary.flush())
        return fail(reason, temporary.errorString());
    if (::fsync(temporary.handle()) != 0)
        return fail(reason, QString::fromLocal8Bit(std::strerror(errno)));
    // The file keeps the mode of the file it replaces, or the one an ordinary
    // new file gets; never the temporary file's 0600.
    const QByteArray from = QFile::encodeName(temporaryPath);
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());
    struct stat old {};
    // umask can only be read by setting it, so it is set to 0 and put back at once. The existing
    // target's permission bits win over the umask-based default.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(temporary.handle(), ::stat(to.constData(), &old) == 0 ? old.st_mode & 07777 : 0666 & ~mask);
    bool byRename = false;
    if (existing == Existing::Keep) {
        // link(2) fails when the target appeared in the meantime; a disk
        // without hard links (a FAT memory stick) is checked once more instead.
        if (::link(from.constData(), to.constData()) != 0) {
            const int error = errno;
            // These errors mean the file system has no hard links. Then only the access check
            // looks for a target that appeared, and rename puts the file in place.
            const bool noLinks = error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
            if (error == EEXIST || (noLinks && ::access(to.constData(), F_OK) == 0)) {
                if (exists)
                    *exists = true;
                return fail(reason, QString::fromLocal8Bit(std::strerror(EEXIST)));
            }
            if (!noLinks)
                return fail(reason, QString::fromLocal8Bit(std::strerror(error)));
            byRename = true;
        }
    } else {
        byRename = true;
    }
    if (byRename) {
        if (::rename(from.constData(), to.constData()) != 0)
            return fail(reason, QString::fromLocal8Bit(std::strerror(errno)));
        // After a rename the temporary name is gone, so auto-removal is turned off. After a link
        // both names point to the file, and close removes only the temporary one.
        temporary.setAutoRemove(false);
    }
    temporary.close();
    // The new folder entry is durable only once the folder itself is synced; a false here still
    // leaves the new file in place.
    if (!syncFolder(folder))
        return fail(reason, QStringLiteral("the folder could not be flushed to the disk"));
    return true;
}

} // namespace SafeFile
