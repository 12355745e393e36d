#pragma once

#include "domain/FeatureCodes.h"

#include <QString>
#include <QStringList>

// What the verbs of pbxguide-cli share. Each verb lives in its own file under
// cli/ and is listed once in cli.cpp.
namespace Cli {

// Exit statuses: done; done with findings (rejected rows, marks, no results);
// bad arguments or input that cannot be read.
inline constexpr int Success = 0;
inline constexpr int Findings = 1;
inline constexpr int BadInput = 2;
// What a verb returns for arguments it cannot take: the command says how the
// verb is called and exits with BadInput.
inline constexpr int BadArguments = -1;

// A message to the user, in Hebrew, on standard error, ending its line.
void say(const QString &message);

// Takes "--name" out of args; true when it was there.
bool takeFlag(QStringList *args, const QString &name);
// Takes "--name VALUE" out of args; false when the name is there without a value.
bool takeOption(QStringList *args, const QString &name, QString *value);

// The data file a verb works on: --db PATH, else the program's own beside the command.
QString dataFilePath(const QString &dbOption);
// Says that the data file cannot be opened (and message, the store's words
// for the user, when it has more to say), and why in the log; returns BadInput.
int cannotOpen(const QString &path, const QString &reason, const QString &message = {});
// True, after saying so, when target is the data file (--db PATH or the
// program's own): a slip of the keyboard must not write over it.
bool isDataFile(const QString &target, const QString &dbOption);
// Says that a file cannot be written, and why in the log; returns BadInput.
int cannotWrite(const QString &path, const QString &reason);
// The codes a verb prints: the defaults, or those of the data file (--db PATH or
// the program's own). False, after saying so, when the data file cannot be read.
bool guideCodes(bool defaults, const QString &dbOption, FeatureCodeList *codes);

// Writes bytes to standard output; false when that failed.
bool writeOut(const QByteArray &bytes);

} // namespace Cli
