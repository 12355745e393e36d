#pragma once

#include "domain/FeatureCodes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// When a code is dialled. A code only clashes with codes dialled in the same
// situation: the exchange reads what follows a hook flash or a busy tone apart
// from what follows a dial tone.
enum CodeSituation : std::uint8_t {
    DialTone = 1,      // from dial tone, handset lifted
    InCall = 2,        // during a call, or after a hook flash
    BusyOrRinging = 4, // after dialling an extension, at its busy or ringing tone
};
using CodeSituations = std::uint8_t;

struct SlotSituation {
    CodeSituations situations;
    std::u16string_view page; // the page that shows the code; empty when no page does
};

// One line per slot (CodeSituations.cpp).
const std::array<SlotSituation, FeatureCodeCount> &slotSituations();
// The situations in words, for messages.
QString situationText(CodeSituations situations);

// Slots that the factory table gives the same code on purpose.
bool factoryPair(int slotA, int slotB);

// Something about the code table that the administrator should look at. No
// mark refuses a save: an exchange may really be programmed so.
struct CodeMark {
    enum class Kind { Prefix, Duplicate, Extension, BadCharacter, Empty };
    Kind kind;
    QList<int> featureSlots;     // one slot, or two (Prefix: the shorter code first)
    QStringList extensions = {}; // Extension: up to five of the numbers
    int moreExtensions = 0;      // Extension: how many more there are

    // The mark in Hebrew, naming the codes and the features.
    QString text(const FeatureCodeList &codes) const;
    bool operator==(const CodeMark &) const = default;
};

inline constexpr int ExtensionsNamed = 5;
// The longer codes named on the line of a code that begins them.
inline constexpr int BegunCodesNamed = 5;

// What a code's box says of the marks on its slot, in at most maxLines
// lines: the codes that this one begins share one line, and past the limit
// the rest of the marks are counted on the last line.
QStringList markLines(const QList<CodeMark> &marks, int slot, const FeatureCodeList &codes, int maxLines);

// Every mark of a code table, given the extension numbers of the register.
QList<CodeMark> checkCodes(const FeatureCodeList &codes, const QStringList &extensionNumbers);

// A code as it is dialled, kept left to right inside right-to-left text.
QString dialOrder(const QString &code);

struct CodeChange {
    int slot;
    QString from;
    QString to;
};
// The slots whose code differs, in slot order.
QList<CodeChange> codeChanges(const FeatureCodeList &from, const FeatureCodeList &to);
