#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Makes sure only one copy of the program runs from one program folder. The
// lock is a file in the temporary folder holding the owner's process id; a lock
// left by a copy that was killed is recognised as stale and taken over, also
// one the copy died before writing.
class SingleInstance {
public:
    explicit SingleInstance(const QString &programFolder);

    // True when this process now holds the lock; false when another copy runs.
    bool tryAcquire();

    QString lockFilePath() const { return m_path; }

    // How old a lock file that names no owner must be before it counts as left
    // behind rather than being written right now.
    static constexpr int UnwrittenLockGraceMs = 2000;

private:
    bool removeUnreadableStaleLock() const;

    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
