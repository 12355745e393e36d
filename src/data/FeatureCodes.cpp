/*
 * Holds the built-in table of the 36 feature names and default codes, and moves the codes between
 * that table, a FeatureCodeList and table codes of the data file, where row k carries slot k's
 * code in column 0. Start-up reads strictly with readFeatureCodes, the editor reads leniently with
 * loadFeatureCodesForEditor, and saveFeatureCodes writes every slot back inside one database
 * transaction.
 */
#include "data/FeatureCodes.h"

#include "data/Database.h"

const std::array<FeatureCodeSlot, FeatureCodeCount> &featureCodeSlots()
{
    // Entries are in slot order, so index k here is slot k everywhere else; some slots share a
    // default code, such as 3 and 8, and 9 and 15.
    static constexpr std::array<FeatureCodeSlot, FeatureCodeCount> table{{
    {u"גישה למרכזנית", u"0"},
    {u"גישה לקו חוץ", u"9"},
    {u"גישה לקבוצת קווי חוץ", u"8"},
    {u"השארת הודעה בשלוחתך", u"*751"},
    {u"גישה לקוד חיוב", u"*49"},
    {u"פריצה לרמקול של שלוחה", u"*"},
    {u"חניה על שלוחה/קו בתפוס", u"6"},
    {u"ביטול חניה בתפוס", u"*46"},
    {u"מוזיקת רקע", u"*751"},
    {u"החזק שיחה", u"*50"},
    {u"חדירה לשיחה", u"5"},
    {u"חנית שיחה באזור חניה", u"*52"},
    {u"חטיפת שיחה מקבוצה", u"*40"},
    {u"חטיפת שיחה משלוחה", u"*41"},
    {u"חסימת חטיפת שיחות", u"*720"},
    {u"מענה לשיחה ממתינה", u"*50"},
    {u"בחירת סוג שיחה ממתינה", u"*731"},
    {u"ועידה", u"3"},
    {u"שלוחה ללא הפרעה", u"*730"},
    {u"נא לא להפריע/עקוב אחרי פנים+חוץ", u"*710"},
    {u"שלוחת דואר קולי", u"500"},
    {u"ניידות שלוחה", u"*727"},
    {u"פתיחת דלת", u"*55"},
    {u"חיוג לשלוחת הדלת", u"*31"},
    {u"נעילת/שחרור שלוחה", u"*77"},
    {u"חיוג החוצה משלוחה נעולה", u"*47"},
    {u"איפוס שלוחה", u"*790"},
    {u"הזנת קוד אישי לשלוחה", u"*799"},
    {u"קו חם", u"*740"},
    {u"כריזה - כריזה לקבוצה", u"*33"},
    {u"כריזה - מענה לכריזה", u"*43"},
    {u"כריזה - חסימה/אפשור בשלוחה", u"*721"},
    {u"חיוג חוזר", u"#"},
    {u"חיוג מקוצר אישי - שמירה", u"*30"},
    {u"חיוג מקוצר - מערכתי", u"**"},
    {u"צלצול תזכורת", u"*760"},
    }};
    return table;
}

FeatureCodeList defaultFeatureCodes()
{
    FeatureCodeList codes;
    for (int slot = 0; slot < FeatureCodeCount; ++slot)
        codes[slot] = featureCodeSlots()[slot].defaultCode.toString();
    return codes;
}

bool readFeatureCodes(Database &db, FeatureCodeList *codes, QString *error)
{
    const auto table = db.openTable(QStringLiteral("codes"), error);
    if (!table)
        return false;
    // Rows go into a local list first, so a failure part way leaves *codes as it was.
    FeatureCodeList read;
    table->moveFirst();
    for (int slot = 0; slot < FeatureCodeCount; ++slot) {
        bool ok = false;
        read[slot] = table->text(0, &ok);
        if (!ok) {
            if (error)
                *error = QStringLiteral("table codes has no row %1").arg(slot);
            return false;
        }
        table->moveNext();
    }
    *codes = read;
    return true;
}

FeatureCodeList loadFeatureCodesForEditor(Database &db)
{
    FeatureCodeList codes = defaultFeatureCodes();
    const auto table = db.openTable(QStringLiteral("codes"));
    if (!table)
        return codes;
    table->moveFirst();
    // Stops at the table's end, so with only 10 rows slots 10 to 35 keep their defaults; a row
    // whose text is not ok keeps its slot's default too.
    for (int slot = 0; slot < FeatureCodeCount && !table->atEnd(); ++slot) {
        bool ok = false;
        const QString code = table->text(0, &ok);
        if (ok)
            codes[slot] = code;
        table->moveNext();
    }
    return codes;
}

bool saveFeatureCodes(Database &db, const FeatureCodeList &codes, QString *error)
{
    return db.transaction(
        [&](QString *reason) {
            const auto table = db.openTable(QStringLiteral("codes"), reason);
            if (!table)
                return false;
            table->moveFirst();
            for (int slot = 0; slot < FeatureCodeCount; ++slot) {
                const ColumnValues value{{0, codes[slot]}};
                // Past the last row the code is added as a new row instead, so a table of 30 rows
                // gains rows for slots 30 to 35.
                if (!(table->atEnd() ? table->addNew(value, reason) : table->update(value, reason)))
                    return false;
                table->moveNext();
            }
            return true;
        },
        error);
}
