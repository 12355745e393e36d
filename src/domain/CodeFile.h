#pragma once

#include "domain/FeatureCodes.h"

#include <QByteArray>
#include <QString>

// The code table as a small file that moves between desks: JSON, UTF-8, one
// object per slot with its feature name and code.
namespace CodeFile {

// Larger files are refused before they are read.
inline constexpr qint64 MaxSize = 64 * 1024;
// The longest code the editor takes, and so the longest a file may bring.
inline constexpr int MaxCodeLength = 6;

QByteArray write(const FeatureCodeList &codes);

// All 36 codes of a file, or false and the reason in Hebrew for the user: a
// file that is damaged, of another program, or lacks a slot gives nothing.
bool read(const QByteArray &bytes, FeatureCodeList *codes, QString *reason);

} // namespace CodeFile
