/*
 * Renders page data into the lines one family sees. Each line is tested by its Variant against the
 * CurrentFamily value, and its text is built from literals and feature-code slots. Rendering also
 * tracks the drawing colour left after the page. The file also names colours and surface controls,
 * and finds a page by its routine name across all content areas.
 */
#include "domain/guide/Page.h"
#include "domain/guide/Literal.h"

#include <algorithm>

namespace {

bool shownFor(Variant variant, int family)
{
    switch (variant) {
    case Variant::All:
        return true;
    case Variant::SystemPhones:
        // Values 0 and 1 are the system phones; 2 is the simple telephone.
        return family == 0 || family == 1;
    case Variant::Simple:
        return family == 2;
    case Variant::NT:
        return family == 0;
    case Variant::Digital:
        return family == 1;
    case Variant::DigitalOrSimple:
        return family == 1 || family == 2;
    case Variant::AnyFamily:
        return family >= 0 && family <= 2;
    }
    // Reached only for a Variant value outside the enumerators; such a line is not printed.
    return false;
}

// The picture of the display covers the top of the surface: the text starts below it.
void SkipScreenImage(QList<RenderedLine> &lines)
{
    for (int i = 0; i < ScreenImageLines; ++i)
        lines.append({Ink::Current, QString()});
}

} // namespace

RenderedPage renderPage(const Page &page, int family, const QString &familyTitle,
                        const FeatureCodeList &codes, const QString &topic)
{
    RenderedPage rendered;
    // A page with a section and an empty title shown for topic X gets the heading familyTitle +
    // section + X.
    rendered.heading =
        familyTitle + fromView(page.section) + (page.title.empty() ? topic : fromView(page.title));
    // When the page shows the display picture, 12 empty Current lines are inserted before any text
    // lines.
    if (std::ranges::find(page.shows, SurfaceControl::imgScreen) != page.shows.end())
        SkipScreenImage(rendered.lines);
    for (const PageLine &line : page.lines) {
        if (!shownFor(line.shownFor, family))
            continue;
        QString text;
        if (line.mark == Mark::Bullet)
            text += QChar(BulletChar);
        for (const Piece &piece : line.pieces) {
            // A slot outside 0..FeatureCodeCount-1, including the default -1, falls back to the
            // literal. A default Piece therefore adds an empty string.
            if (piece.slot >= 0 && piece.slot < FeatureCodeCount)
                text += codes[piece.slot];
            else
                text += fromView(piece.literal);
        }
        rendered.lines.append({line.ink, text});
        // endColour ends up as the last non-Current ink printed. Lines Red, Black, Current leave
        // Black. A set inkAfter overrides it.
        if (line.ink != Ink::Current)
            rendered.endColour = line.ink;
    }
    if (page.inkAfter != Ink::Current)
        rendered.endColour = page.inkAfter;
    rendered.shows = QList<SurfaceControl>(page.shows.begin(), page.shows.end());
    return rendered;
}

unsigned inkRgb(Ink ink)
{
    switch (ink) {
    case Ink::Red:
        return 0xff0000;
    case Ink::Blue:
        return 0x0000ff;
    case Ink::Black:
    case Ink::Current:
        break;
    }
    return 0x000000;
}

QString inkName(Ink ink)
{
    if (ink == Ink::Current)
        return QString();
    // The value is printed in hex, zero-padded to 6 digits: Blue 0x0000ff becomes "#0000ff", not
    // "#ff".
    return QStringLiteral("#%1").arg(inkRgb(ink), 6, 16, QLatin1Char('0'));
}

QString surfaceControlName(SurfaceControl control)
{
    switch (control) {
    case SurfaceControl::imgScreen:
        return QStringLiteral("imgScreen");
    case SurfaceControl::lblLink:
        return QStringLiteral("lblLink");
    case SurfaceControl::cmdShowL:
        return QStringLiteral("cmdShowL");
    }
    return QString();
}

const Page *findPage(QStringView routine)
{
    // Areas are searched in this order, and the first page whose routine matches is returned.
    for (const auto area : {basicOperationPages, callHandlingPages, extensionSettingPages, diallingPages,
                            additionsPages, displayMenuPages, managerPages, shortcutsPages}) {
        for (const Page &page : area()) {
            if (QStringView(page.routine) == routine)
                return &page;
        }
    }
    return nullptr;
}
