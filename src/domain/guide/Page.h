#pragma once

#include "domain/FeatureCodes.h"
#include "domain/guide/Literal.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// An instruction page as data: the heading's section and title, and the lines
// the page prints, each for some families, in order. renderPage() turns a page
// into what the guide shows for one family and one set of feature codes.

// Which families print a line: CurrentFamily 0 (NT), 1 (DT and T7600), 2 (simple).
enum class Variant : std::uint8_t {
    All,             // every value: a line that stands outside the page's family test
    SystemPhones,    // 0 or 1
    Simple,          // 2
    NT,              // 0 only
    Digital,         // 1 only
    DigitalOrSimple, // 1 or 2
    AnyFamily,       // 0, 1 or 2: a line that every branch of the family test prints;
                     // a value the test does not know prints none of these
};

// The drawing colour a line sets before it is printed; Current sets none, so
// the line takes whatever colour the surface has.
enum class Ink : std::uint8_t { Current, Red, Black, Blue };

enum class Mark : bool { NoBullet, Bullet };

// Controls on the page surface that a page makes visible.
enum class SurfaceControl : std::uint8_t { imgScreen, lblLink, cmdShowL };

struct CodeSlot {
    int index;
};
constexpr CodeSlot code(int slot)
{
    return {slot};
}

// A piece of a line's text: a fixed literal, or the current text of a feature code slot.
struct Piece {
    constexpr Piece() = default;
    constexpr Piece(const char16_t *text) : literal(text) {}
    constexpr Piece(CodeSlot code) : slot(code.index) {}

    std::u16string_view literal;
    int slot = -1;
};

inline constexpr int MaxPiecesPerLine = 4;

struct PageLine {
    Variant shownFor;
    Ink ink;
    Mark mark;
    std::array<Piece, MaxPiecesPerLine> pieces; // no pieces: a blank line
};

struct Page {
    std::u16string_view routine; // the routine name the topic dispatch names
    std::u16string_view section; // with its leading space and trailing " - "
    std::u16string_view title;   // empty: the topic text the page is shown for
    std::span<const PageLine> lines;
    Ink inkAfter = Ink::Current; // a colour set after the last line
    // A page that shows imgScreen prints its lines below the picture (SkipScreenImage).
    std::span<const SurfaceControl> shows = {};
};

// The blank lines that carry the print position past the display picture.
inline constexpr int ScreenImageLines = 12;

struct RenderedLine {
    Ink colour; // Current: printed without setting a colour
    QString text;

    bool operator==(const RenderedLine &) const = default;
};

struct RenderedPage {
    QString heading;
    QList<RenderedLine> lines;
    QList<SurfaceControl> shows;
    Ink endColour = Ink::Current; // the drawing colour after the page; Current when it set none
};

inline constexpr char16_t BulletChar = u'\u2022';

// The page as it is shown for a family: its heading (familyTitle, the section
// and the title joined as they are), and the lines of the family's variant with
// the codes put in.
RenderedPage renderPage(const Page &page, int family, const QString &familyTitle,
                        const FeatureCodeList &codes, const QString &topic = QString());

// RGB of a line colour, as 0xRRGGBB; and its name, "#rrggbb" (empty for Current).
unsigned inkRgb(Ink ink);
QString inkName(Ink ink);
QString surfaceControlName(SurfaceControl control);

// The page the dispatch calls by this routine name, or null when the guide has none.
const Page *findPage(QStringView routine);

// The pages of each content area.
std::span<const Page> basicOperationPages();
std::span<const Page> callHandlingPages();
std::span<const Page> extensionSettingPages();
std::span<const Page> diallingPages();
std::span<const Page> additionsPages();
std::span<const Page> displayMenuPages();
std::span<const Page> managerPages();
std::span<const Page> shortcutsPages();
