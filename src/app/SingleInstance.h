#pragma once

#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

class QSocketNotifier;

// Makes sure one user runs only one copy of the program on one data file;
// other users, and other data files, are not held back. The lock is a file in
// the user's own runtime folder (XDG_RUNTIME_DIR, else a private folder of the
// user's), never in a folder others can write, so no lock another user leaves
// or plants can block a start. A lock left by a copy that was killed is
// recognised as stale and taken over, also one the copy died before writing.
// A second start asks the running copy, through a local socket beside the
// lock, to bring its window to the front.
class SingleInstance {
public:
    explicit SingleInstance(const QString &programFolder);
    ~SingleInstance();

    // True when this process now holds the lock; false when another copy runs.
    bool tryAcquire();

    // The running copy: calls show whenever another start asks for it.
    void listen(const std::function<void()> &show);
    // A second copy: asks the running one to show itself. False when none answered.
    bool askRunningCopyToShow() const;

    QString lockFilePath() const { return m_path; }
    QString socketPath() const { return m_socketPath; }

    // The user's private folder for locks and other files of the running
    // program: XDG_RUNTIME_DIR when it is the user's own and private, else one
    // the program makes. Empty when there is none.
    static QString privateRuntimeFolder();

    // How old a lock file that names no owner must be before it counts as left
    // behind rather than being written right now.
    static constexpr int UnwrittenLockGraceMs = 2000;

private:
    bool removeUnreadableStaleLock() const;

    QString m_path;
    QString m_socketPath;
    std::unique_ptr<QLockFile> m_lock;
    // The listening socket, a plain Unix one: Qt Network and what it loads
    // would cost every start memory for this one message.
    int m_serverFd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
