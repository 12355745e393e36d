/*
 * Finds what an administrator should look at in a feature code table and words it in Hebrew for
 * the code editor. checkCodes makes the marks in three passes: empty or non-keypad codes, equal or
 * overlapping codes dialled in a shared situation, and dial-tone codes that clash with the
 * register's extension numbers. CodeMark::text words one mark, and markLines gathers the marks
 * touching one slot into a few lines for that slot's box.
 */
#include "domain/CodeChecks.h"

#include <algorithm>

namespace {

QString featureName(int slot)
{
    return featureCodeSlots()[slot].name.toString();
}

// The feature in quotes and its code, as one names them in a message.
QString named(const FeatureCodeList &codes, int slot)
{
    return QStringLiteral("\"%1\" (%2)").arg(featureName(slot), dialOrder(codes[slot]));
}

bool keypadCharacter(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'*' || c == u'#';
}

bool sameSituation(int a, int b)
{
    // Two slots share a situation when their flag sets overlap: slot 9 (in call or dial tone) and
    // slot 15 (in call) do, slot 6 (busy or ringing) and slot 7 (dial tone) do not.
    return (slotSituations()[a].situations & slotSituations()[b].situations) != 0;
}

// Extension numbers as the exchange reads them: ordered short before long.
bool extensionBefore(const QString &a, const QString &b)
{
    // So "9" comes before "10", and numbers of equal length go in string order.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

} // namespace

QString dialOrder(const QString &code)
{
    // Left-to-right marks keep "*72" from being shown as "72*".
    return QChar(0x200E) + code + QChar(0x200E);
}

QString situationText(CodeSituations situations)
{
    QStringList parts;
    if (situations & DialTone)
        parts << QStringLiteral("בצליל חיוג");
    if (situations & InCall)
        parts << QStringLiteral("בזמן שיחה או אחרי FLASH");
    if (situations & BusyOrRinging)
        parts << QStringLiteral("בצליל תפוס או צלצול");
    // A set with no flag gives an empty string.
    return parts.join(QStringLiteral(" / "));
}

bool factoryPair(int slotA, int slotB)
{
    // The order of the arguments does not matter; these are the two pairs of slots that share a
    // default code in the built-in table (3 and 8, 9 and 15).
    const auto [low, high] = std::minmax(slotA, slotB);
    return (low == 3 && high == 8) || (low == 9 && high == 15);
}

QString CodeMark::text(const FeatureCodeList &codes) const
{
    switch (kind) {
    case Kind::Prefix:
        return QStringLiteral("הקוד של %1 הוא תחילת הקוד של %2: המרכזייה תפעל לפי הקוד הקצר")
            .arg(named(codes, featureSlots[0]), named(codes, featureSlots[1]));
    case Kind::Duplicate:
        return QStringLiteral("אותו קוד %1 לשתי תכונות: \"%2\" ו-\"%3\"")
            .arg(dialOrder(codes[featureSlots[0]]), featureName(featureSlots[0]),
                 featureName(featureSlots[1]));
    case Kind::Extension: {
        QStringList numbers;
        for (const QString &number : extensions)
            numbers << dialOrder(number);
        QString text = QStringLiteral("הקוד של %1 מתנגש במספרי שלוחות: %2")
                           .arg(named(codes, featureSlots[0]), numbers.join(QStringLiteral(", ")));
        if (moreExtensions > 0)
            text += QStringLiteral(" ועוד %1").arg(moreExtensions);
        return text;
    }
    case Kind::BadCharacter:
        return QStringLiteral("בקוד של %1 יש תו שאין במקלדת הטלפון (רק 0-9, * ו-#)")
            .arg(named(codes, featureSlots[0]));
    case Kind::Empty:
        return QStringLiteral("ל\"%1\" אין קוד: הדפים יציגו את ההוראה בלי קוד")
            .arg(featureName(featureSlots[0]));
    }
    return QString();
}

QStringList markLines(const QList<CodeMark> &marks, int slot, const FeatureCodeList &codes, int maxLines)
{
    // Each line with how many marks it tells.
    QList<QPair<QString, int>> lines;
    QList<int> begun;
    qsizetype begunLine = -1;
    for (const CodeMark &mark : marks) {
        if (!mark.featureSlots.contains(slot))
            continue;
        // Marks where this slot's code begins a longer one are not told one by one: their longer
        // slots are gathered, and one line is held in their place at the first such mark, to be
        // filled after the loop.
        if (mark.kind == CodeMark::Kind::Prefix && mark.featureSlots[0] == slot) {
            begun << mark.featureSlots[1];
            if (begunLine < 0) {
                begunLine = lines.size();
                lines.append({QString(), 0});
            }
            continue;
        }
        lines.append({mark.text(codes), 1});
    }
    if (begunLine >= 0) {
        // The longer codes by their codes alone, each once: with their
        // features' names a dozen of them would not fit one line, and each
        // one's own box names its feature.
        QStringList begunCodes;
        for (const int other : std::as_const(begun)) {
            if (!begunCodes.contains(codes[other]))
                begunCodes << codes[other];
        }
        QStringList names;
        for (qsizetype at = 0; at < std::min<qsizetype>(begunCodes.size(), BegunCodesNamed); ++at)
            names << dialOrder(begunCodes[at]);
        QString list = names.join(QStringLiteral(", "));
        if (begunCodes.size() > BegunCodesNamed)
            list += QStringLiteral(" ועוד %1").arg(begunCodes.size() - BegunCodesNamed);
        // With a single longer code, the line names its feature as well, as the other marks do.
        if (begun.size() == 1)
            list = named(codes, begun[0]);
        lines[begunLine] = {QStringLiteral("הקוד של %1 הוא תחילת הקוד של %2: המרכזייה תפעל לפי הקוד הקצר")
                                .arg(named(codes, slot), list),
                            int(begun.size())};
    }

    QStringList shown;
    // When the lines overflow, one line less is kept so the last can count the rest: 5 lines and
    // maxLines 3 keep 2 and count the marks of the other 3, where the gathered prefix line counts
    // as many marks as it holds.
    const qsizetype kept = lines.size() <= maxLines ? lines.size() : std::max(0, maxLines - 1);
    int counted = 0;
    for (qsizetype at = 0; at < lines.size(); ++at) {
        if (at < kept)
            shown << lines[at].first;
        else
            counted += lines[at].second;
    }
    if (counted > 0)
        shown << QStringLiteral("ועוד %1 סימונים").arg(counted);
    return shown;
}

QList<CodeMark> checkCodes(const FeatureCodeList &codes, const QStringList &extensionNumbers)
{
    QList<CodeMark> marks;
    for (int slot = 0; slot < FeatureCodeCount; ++slot) {
        const QString &code = codes[slot];
        if (code.isEmpty())
            marks.append({CodeMark::Kind::Empty, {slot}});
        else if (!std::all_of(code.begin(), code.end(), keypadCharacter))
            marks.append({CodeMark::Kind::BadCharacter, {slot}});
    }

    for (int a = 0; a < FeatureCodeCount; ++a) {
        for (int b = a + 1; b < FeatureCodeCount; ++b) {
            const QString &codeA = codes[a];
            const QString &codeB = codes[b];
            // Empty codes are already marked, and codes dialled in different situations never
            // clash.
            if (codeA.isEmpty() || codeB.isEmpty() || !sameSituation(a, b))
                continue;
            // Equality is tested before the prefix tests, since equal codes also begin each other;
            // the shorter code goes first in a Prefix mark, so "*7" in slot b and "*75" in slot a
            // give {b, a}.
            if (codeA == codeB) {
                if (!factoryPair(a, b))
                    marks.append({CodeMark::Kind::Duplicate, {a, b}});
            } else if (codeB.startsWith(codeA)) {
                marks.append({CodeMark::Kind::Prefix, {a, b}});
            } else if (codeA.startsWith(codeB)) {
                marks.append({CodeMark::Kind::Prefix, {b, a}});
            }
        }
    }

    QStringList numbers;
    // Trimmed, blank and repeated numbers are dropped so each clashing number is named once.
    for (const QString &number : extensionNumbers) {
        const QString trimmed = number.trimmed();
        if (!trimmed.isEmpty() && !numbers.contains(trimmed))
            numbers << trimmed;
    }
    std::sort(numbers.begin(), numbers.end(), extensionBefore);
    constexpr int VoiceMailSlot = 20;
    for (int slot = 0; slot < FeatureCodeCount; ++slot) {
        const QString &code = codes[slot];
        // Only codes dialled at dial tone can be taken for an extension number.
        if (code.isEmpty() || !(slotSituations()[slot].situations & DialTone))
            continue;
        QStringList clashing;
        for (const QString &number : numbers) {
            // The voice-mail code is itself an extension: its own entry is no clash.
            if (slot == VoiceMailSlot && number == code)
                continue;
            // A clash either way: code "50" clashes with extension 5 and with extension 501.
            if (number.startsWith(code) || code.startsWith(number))
                clashing << number;
        }
        if (clashing.isEmpty())
            continue;
        CodeMark mark{CodeMark::Kind::Extension, {slot}};
        mark.extensions = clashing.mid(0, ExtensionsNamed);
        // With 8 clashing numbers, the first 5 in sorted order are named and moreExtensions is 3.
        mark.moreExtensions = int(clashing.size()) - int(mark.extensions.size());
        marks.append(mark);
    }
    return marks;
}

QList<CodeChange> codeChanges(const FeatureCodeList &from, const FeatureCodeList &to)
{
    QList<CodeChange> changes;
    for (int slot = 0; slot < FeatureCodeCount; ++slot) {
        if (from[slot] != to[slot])
            changes.append({slot, from[slot], to[slot]});
    }
    return changes;
}
