/*
 * Turns a FeatureCodeList into an indented JSON document and back. write tags the document with a
 * format name and version and gives one entry per slot with its number, feature name and code;
 * read checks the size, then the JSON, format, version and count of entries, then each entry, and
 * fills the caller's list only when every check passes.
 */
#include "domain/CodeFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace CodeFile {

namespace {

const QString FormatName = QStringLiteral("pbxguide-codes");
constexpr int FormatVersion = 1;

bool refuse(QString *reason, const QString &why)
{
    *reason = why;
    return false;
}

} // namespace

QByteArray write(const FeatureCodeList &codes)
{
    QJsonArray entries;
    for (int slot = 0; slot < FeatureCodeCount; ++slot) {
        entries.append(QJsonObject{{QStringLiteral("slot"), slot},
                                   {QStringLiteral("feature"), featureCodeSlots()[slot].name.toString()},
                                   {QStringLiteral("code"), codes[slot]}});
    }
    const QJsonObject root{{QStringLiteral("format"), FormatName},
                           {QStringLiteral("version"), FormatVersion},
                           {QStringLiteral("codes"), entries}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool read(const QByteArray &bytes, FeatureCodeList *codes, QString *reason)
{
    // The size is checked before parsing, so a larger file is never parsed.
    if (bytes.size() > MaxSize)
        return refuse(reason, QStringLiteral("הקובץ גדול מדי לטבלת קודים"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return refuse(reason, QStringLiteral("הקובץ פגום: אינו קובץ JSON תקין"));
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != FormatName)
        return refuse(reason, QStringLiteral("הקובץ אינו טבלת קודים של התוכנה"));
    // A missing or non-numeric version reads as -1 and is refused.
    if (root.value(QStringLiteral("version")).toInt(-1) != FormatVersion)
        return refuse(reason, QStringLiteral("גרסת הקובץ אינה מוכרת"));
    const QJsonValue list = root.value(QStringLiteral("codes"));
    if (!list.isArray() || list.toArray().size() != FeatureCodeCount)
        return refuse(reason, QStringLiteral("בקובץ אין בדיוק %1 קודים").arg(FeatureCodeCount));

    FeatureCodeList read;
    std::array<bool, FeatureCodeCount> seen{};
    for (const auto &value : list.toArray()) {
        const QJsonObject entry = value.toObject();
        const QJsonValue slotValue = entry.value(QStringLiteral("slot"));
        const QJsonValue codeValue = entry.value(QStringLiteral("code"));
        // The range is checked on the double: converting one outside int's range is undefined.
        const double number = slotValue.toDouble(-1);
        const bool inRange = number >= 0 && number < FeatureCodeCount; // false for NaN too
        const int slot = inRange ? int(number) : -1;
        // A slot must be a JSON number that is a whole number from 0 to 35: 3.5 becomes 3, differs
        // from 3.5 and is refused, and the string "3" is not a double.
        if (!value.isObject() || !slotValue.isDouble() || !inRange || number != slot || !codeValue.isString())
            return refuse(reason, QStringLiteral("הקובץ פגום: רשומה בלי מספר תכונה או קוד תקינים"));
        // With exactly 36 entries and none repeated, every slot from 0 to 35 appears once.
        if (seen[slot])
            return refuse(reason, QStringLiteral("הקובץ פגום: התכונה %1 מופיעה פעמיים").arg(slot));
        const QString code = codeValue.toString();
        if (code.size() > MaxCodeLength)
            return refuse(
                reason,
                QStringLiteral("הקובץ פגום: הקוד של התכונה %1 ארוך מ-%2 תווים").arg(slot).arg(MaxCodeLength));
        seen[slot] = true;
        read[slot] = code;
    }
    *codes = read;
    return true;
}

} // namespace CodeFile
