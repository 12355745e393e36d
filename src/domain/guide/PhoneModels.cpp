/*
 * Keeps the phone models and their lettered features as constant tables and turns them into
 * display strings. A model lists its features as a string of letters. modelFeatureText maps each
 * letter to featureTable by its offset from 'a', and modelFeatureTexts and modelFeatureCaption
 * build on it. findPhoneModel returns a pointer into the static table, so it stays valid for the
 * whole run. modelPhotoPath turns a model's photo index into a resource path.
 */
#include "domain/guide/PhoneModels.h"
#include "domain/guide/Literal.h"

namespace {

// By letter, from a.
constexpr ModelFeature featureTable[] = {
    {u"תצוגה מוארת בת 6 שורות"},                                 // a
    {u"כתובית דיגיטלית ללחיצי הזיכרון"},                         // b
    {u"12X4  לחיצים מוארים לתכנות"},                             // c
    {u"כוונון כפול: גוף + תצוגה"},                               // d
    {u"לחיץ ניווט"},                                             // e
    {u"ממשק ETHERNET נוסף"},                                     // f
    {u"אופציה להוספת מתאם BlueTooth"},                           // g
    {u"שקע לחיבור מערכת ראש"},                                   // h
    {u"Power Over Ethernet"},                                    // i
    {u"24 לחיצים מוארים לתכנות"},                                // j
    {u"אפשרות להוספת יחידת הרחבת", 13, u"לחיצים (NT305,NT303)"}, // k
    {u"תצוגה בת שורה אחת"},                                      // l
    {u"8 לחיצים מוארים לתכנות"},                                 // m
    {u"אופציה להוספת מתאם BlueTooth", 12, u"(KX-NT307)"},        // n
    {u"אפשרות להוספת יחידת הרחבת", 13, u"לחיצים (DT390,NT303)"}, // o
    {u"תצוגה מוארת בת 3 שורות"},                                 // p
    {u"תצוגה בת 3 שורות"},                                       // q
    {u"אפשרות להוספת יחידת הרחבת", 13, u"לחיצים (DT390)"},       // r
    {u"אופציה לחיבור עמדה חכמה נוספת"},                          // s
    {u"אפשרות להוספת יחידת הרחבת", 13, u"לחיצים (T7603)"},       // t
};

// The topic texts equal the twelve ModelPage texts of the topic table. T7633 and T7630 both use
// photo 9, so T7665 takes 10. Every feature letter lies within a..t.
constexpr PhoneModel modelTable[] = {
    {u"NT-366", u" NT-366", 0, ModelNote::lblNT366, "abcdefghi"},
    {u"NT-346", u" NT-346", 1, ModelNote::None, "ajdefgkhi"},
    {u"NT-343", u" NT-343", 2, ModelNote::None, "ajdefgkhi"},
    {u"NT-321", u" NT-321", 3, ModelNote::None, "lmefhi"},
    {u"DT-346", u" DT-346", 4, ModelNote::None, "ajdenoh"},
    {u"DT-343", u" DT-343", 5, ModelNote::None, "pjdenoh"},
    {u"DT-333", u" DT-333", 6, ModelNote::None, "qjderh"},
    {u"DT-321", u" DT-321", 7, ModelNote::lblDT321, "lmerh"},
    {u"T7636", u" T7636", 8, ModelNote::None, "ajesth"},
    {u"T7633", u" T7633", 9, ModelNote::None, "pjesth"},
    {u"T7630", u" T7630", 9, ModelNote::None, "qjesh"},
    {u"T7665", u" T7665", 10, ModelNote::None, "lms"},
};

// The leading space and the trailing dash make modelHeading read as section, title, then the
// headingEnd of the model.
constexpr std::u16string_view HeadingSection = u" מכשיר הטלפון - ";
constexpr std::u16string_view HeadingTitle = u"דגמי מכשירים";

} // namespace

std::span<const PhoneModel> phoneModels()
{
    return modelTable;
}

const PhoneModel *findPhoneModel(QStringView text)
{
    for (const PhoneModel &model : modelTable) {
        // The comparison is exact and case-sensitive, and the first model in table order wins.
        if (QStringView(model.topic) == text)
            return &model;
    }
    return nullptr;
}

QString modelFeatureText(char letter)
{
    // Example: 'k' gives 10, the entry with 13 spaces. Any letter below 'a' (an upper-case one,
    // say) gives a negative index and an empty string.
    const int index = letter - 'a';
    if (index < 0 || index >= int(std::size(featureTable)))
        return QString();
    const ModelFeature &feature = featureTable[index];
    // For entries with only text, spaces is 0 and rest is empty, so the result is the text alone.
    return fromView(feature.text) + QString(feature.spaces, u' ') + fromView(feature.rest);
}

QStringList modelFeatureTexts(const PhoneModel &model)
{
    QStringList texts;
    for (const char letter : model.features)
        texts << modelFeatureText(letter);
    return texts;
}

QString modelFeatureCaption(const PhoneModel &model)
{
    QStringList items;
    for (const QString &text : modelFeatureTexts(model))
        items << QChar(u'\u2022') + u' ' + text;
    // Joining with two CR LF pairs leaves one empty line between features and none after the last.
    // Example: "lms" gives three bullets and two separators. An empty letter string gives an empty
    // caption.
    return items.join(QStringLiteral("\r\n\r\n"));
}

QString modelHeading(const PhoneModel &model)
{
    // The family title is not part of this heading.
    return fromView(HeadingSection) + fromView(HeadingTitle) + fromView(model.headingEnd);
}

QString modelNoteName(ModelNote note)
{
    // None and any value outside the enumeration fall through to the empty string.
    switch (note) {
    case ModelNote::lblNT366:
        return QStringLiteral("lblNT366");
    case ModelNote::lblDT321:
        return QStringLiteral("lblDT321");
    case ModelNote::None:
        break;
    }
    return QString();
}

QString modelNoteText(ModelNote note)
{
    // The same fall-through as modelNoteName: None, or any other value, returns empty.
    switch (note) {
    case ModelNote::lblNT366:
        return fromView(u"לא נתמך במרכזיית TDA");
    case ModelNote::lblDT321:
        return fromView(u"דיבורית Half Duplex");
    case ModelNote::None:
        break;
    }
    return QString();
}

QString modelPhotoPath(int photo)
{
    // Image1(0) to Image1(10); T7633 and T7630 share photograph 9.
    static constexpr std::array<std::u16string_view, ModelPhotoCount> files{
        u"nt-366", u"nt-346", u"nt-343", u"nt-321", u"dt-346", u"dt-343",
        u"dt-333", u"dt-321", u"t7636",  u"t7633",  u"t7665",
    };
    // Guards the array index. Any number outside 0..10 returns an empty string rather than a path.
    if (photo < 0 || photo >= ModelPhotoCount)
        return {};
    // Example: photo 10 gives ":/phones/t7665.svg".
    return QStringLiteral(":/phones/") + fromView(files[std::size_t(photo)]) + QStringLiteral(".svg");
}
