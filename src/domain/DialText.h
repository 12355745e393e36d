#pragma once

#include <QList>
#include <QString>

// Codes, numbers and key names inside right-to-left text, kept in the order
// they are dialled and pressed. The text a page prints stays as it is; this is
// the form it is drawn in (on the page surface, on paper, in the manual).

// The text with each run that holds a digit, '*' or '#' (with the Latin
// letters and joining marks it is written with: "*751", "KX-NT300", "00-59")
// and each key name in brackets ("[SP-PHONE]") made a left-to-right isolate
// (U+2066 … U+2069). A run written digits first and one star last ("35*"), the
// way star codes were typed to come out right, is isolated right to left, so
// it still shows with its star first. Only isolate marks are added.
QString isolateCodes(const QString &text);

inline constexpr char16_t LeftToRightIsolate = u'\u2066';
inline constexpr char16_t RightToLeftIsolate = u'\u2067';
inline constexpr char16_t PopDirectionalIsolate = u'\u2069';
