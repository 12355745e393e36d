#pragma once

#include <QByteArray>
#include <QString>

// Every file the program writes goes through here: the bytes go to a
// temporary file in the target's folder, every write and the flush to the disk
// are checked, and only a complete file is renamed over the target. On any
// failure the old file stays as it was and the temporary file is removed.
namespace SafeFile {

enum class Existing {
    Replace, // an existing target is replaced
    Keep,    // an existing target is refused and left alone
};

// Writes bytes to path, completely or not at all. False, with the reason in
// English for the log, when anything failed; *exists is set when the target
// was there and Existing::Keep refused it.
bool write(const QString &path, const QByteArray &bytes, Existing existing, QString *reason,
           bool *exists = nullptr);

// A temporary file that a signal must not leave behind: removed by the
// handlers installed below, until forgotten. Up to a few at once.
void removeOnSignal(const QString &path);
void forget(const QString &path);

// On SIGTERM, SIGINT and SIGHUP: removes the registered temporary files and
// ends the process with 128 + the signal number.
void installSignalHandlers();

// For tests: the write after this many bytes fails as a full disk would.
// Negative turns it off.
void failWritesAfter(qint64 bytes);

} // namespace SafeFile
