/*
 * Holds the fixed-key rows of two phone families as compile-time tables and turns each row into
 * the texts of a three-column table. buttonTableCells builds the whole grid: the heading row, then
 * for each key an empty picture cell, a name cell and a purpose cell, with CR LF breaks inside
 * cells. The picture is not in the grid; a caller finds it from the row number through
 * keyPictureNumber and then keyPicturePath. The two table getters return references to
 * namespace-scope constexpr objects, so the references stay valid for the whole run.
 */
#include "domain/guide/ButtonTables.h"
#include "domain/guide/Literal.h"

namespace {

// 17 rows, so with firstPicture 101 their pictures run from 101 to 117.
constexpr KeyRow ntRows[] = {
    {u"PAUSE", u"השהיה", {u"הוספת השהיה במספר מאוחסן", {}, {}}},
    {u"FWD \\ DND",
     u"עקוב אחרי / נא לא להפריע",
     {u"משמש לביצוע עקוב אחרי או נא לא להפריע", u"כאשר מהבהב - מצב עקב אחרי פעיל",
      u"כאשר דלוק - מצב נא לא להפריע פעיל"}},
    {u"CONF", u"שיחת ועידה", {u"משמש לביצוע שיחת ועידה", {}, {}}},
    {u"INTERCOM", u"אינטרקום", {u"משמש לביצוע או קבלת שיחות פנימיות", {}, {}}},
    {u"A ANS\\MUTE",
     u"מענה אוטומטי / השתק",
     {u"משמש לקבלת שיחות נכנסות ישירות לרמקול", u"משמש גם להשתקת המקרופון במהלך שיחה", {}}},
    {u"A DAIL\\STORE", u"חיוג אוטומטי / אחסן", {u"משמש לחיוג מהיר מסיפריה", u"משמש גם לאחסון שינויים", {}}},
    {u"TRANSFER", u"העברה", {u"משמש להעברת שיחה", {}, {}}},
    {u"REDAIL", u"חיוג חוזר", {u"משמש לביצוע חיוג חוזר למספר אחרון שחויג", {}, {}}},
    {u"FLASH\\RECALL", u"איתות/ביטל שיחה", {u"משמש לניתוק שיחה קיימת ולביצוע שיחה אחרת, ללא ניתוק", {}, {}}},
    {u"HOLD", u"המתנה", {u"מעביר שיחה להמתנה", {}, {}}},
    {u"SP-PHONE", u"רמקול", {u"משמש לפתיחת הרמקול / מענה לשיחות", {}, {}}},
    {u"לחצן ניווט", {}, {u"משמש לכיווני עוצמות:", u"עוצמת שמע, עוצמת תצוגה", u"או לבחירת פריטים על המסך"}},
    {u"CANCEL", u"בטל", {u"משמש לביטול פריט שנבחר", {}, {}}},
    {u"ENTER", {}, {u"משמש לאישור בחירת פריט", {}, {}}},
    {u"co", u"קו חוץ", {u"משמש לביצוע או קבלת שיחות בקו חוץ", u"משמש גם כלחצן הניתן לתכנות", {}}},
    {u"נורית הודעה",
     u"צלצול",
     {u"מהמהבת בירוק שנכנסת שיחה פנימית", u"מהמהבת באדום שנכנסת שיחה חיצונית",
      u"דלוקה באדום אם ישנה הודעה לשלוחה"}},
    {u"לחצני תכנות", {}, {u"משמשים לבחירה בפריט המופיע בתצוגה", u"בשורה התחתונה", {}}},
};

// 12 rows, so with firstPicture 118 their pictures run from 118 to 129, directly after the NT
// range with no overlap.
constexpr KeyRow digitalRows[] = {
    {u"PROGRAM", u"תכנות", {u"משמש לכניסה ויציאה מתכנות", {}, {}}},
    {u"TRANSFER", u"העברה", {u"משמש להעברת שיחה", {}, {}}},
    {u"INTERCOM", u"אינטרקום", {u"משמש לביצוע או קבלת שיחות פנימיות", {}, {}}},
    {u"VOLUME", u"עוצמה", {u"משמש לקביעת עוצמת הצלצול / רמקול / שפופרת", {}, {}}},
    {u"A ANS\\MUTE",
     u"מענה אוטומטי / השתק",
     {u"משמש לקבלת שיחות נכנסות ישירות לרמקול", u"משמש גם להשתקת המיקרופון במהלך שיחה", {}}},
    {u"A DAIL\\STORE",
     u"חיוג אוטומטי / אחסן",
     {u"משמש לחיוג מהיר מסיפריה", u"משמש גם לאשור שינויים בתכנות", {}}},
    {u"REDAIL", u"חיוג חוזר", {u"משמש לביצוע חיוג חוזר למספר אחרון שחויג", {}, {}}},
    {u"FLASH\\RECALL", u"איתות/ביטל שיחה", {u"משמש לניתוק שיחה קיימת ולביצוע שיחה אחרת, ללא ניתוק", {}, {}}},
    {u"HOLD", u"המתנה", {u"מעביר שיחה להמתנה", {}, {}}},
    {u"SP-PHONE", u"רמקול", {u"משמש לפתיחת הרמקול / מענה לשיחות", {}, {}}},
    {u"CO", u"לחצן קו", {u"משמש ללקיחת קו לחיוג", u"משמש גם כלחצן הניתן לתכנות", {}}},
    {u"MESSAGE", u"הודעה", {u"משמש להשארת הודעה לשלוחה", u"משמש גם לחזרה לשלוחה שהשאירה לך הודעה", {}}},
};

// The NT column widths sum to 1300 + 2000 + 4700 = 8000 twips; the digital ones sum to 7980.
constexpr ButtonTable ntTable{{1300, 2000, 4700}, 101, ntRows};
constexpr ButtonTable digitalTable{{1300, 2000, 4680}, 118, digitalRows};

// Built once at static initialisation and shared by keyNameCell and keyPurposeCell.
const QString LineBreak = QStringLiteral("\r\n");

} // namespace

const ButtonTable &buttonTableNT()
{
    return ntTable;
}

const ButtonTable &buttonTableDigital()
{
    return digitalTable;
}

QStringList buttonTableHeadings()
{
    return {fromView(u"הלחצן"), fromView(u"שם הלחצן"), fromView(u"ייעוד הלחצן")};
}

QString keyNameCell(const KeyRow &row)
{
    // A row with no name, such as ENTER or the navigation key, gives its label alone, with no
    // trailing break.
    if (row.name.empty())
        return fromView(row.label);
    return fromView(row.label) + LineBreak + fromView(row.name);
}

QString keyPurposeCell(const KeyRow &row)
{
    QStringList lines;
    for (const std::u16string_view line : row.use) {
        if (!line.empty())
            lines << fromView(line);
    }
    return lines.join(LineBreak);
}

int keyPictureNumber(const ButtonTable &table, int row)
{
    // Row 1 maps to firstPicture. For the NT table, row 17 gives 101 + 17 - 1 = 117. The row is
    // used as given and must be 1-based.
    return table.firstPicture + row - 1;
}

QString keyPicturePath(int number)
{
    // Number 118, for example, gives ":/keys/key118.svg".
    return QStringLiteral(":/keys/key%1.svg").arg(number);
}

QList<QStringList> buttonTableCells(const ButtonTable &table)
{
    // The heading row sits at index 0, so data row n lands at index n. That is the same 1-based
    // number keyPictureNumber takes. The NT table yields 18 rows of three cells, the digital table
    // 13.
    QList<QStringList> cells{buttonTableHeadings()};
    for (const KeyRow &row : table.rows)
        cells.append({QString(), keyNameCell(row), keyPurposeCell(row)});
    return cells;
}
