#pragma once

#include <QString>
#include <QStringList>

// Hebrew stored in "visual" order: each line reversed, as old DOS and
// mainframe tools wrote it. Final letters tell: in logical order they end a
// word, in visual order they begin one.
namespace Exchange::VisualHebrew {

// True when most Hebrew words of texts that show their order read reversed.
bool looksVisual(const QStringList &texts);

// The logical order of a visual text: the characters reversed, with runs of
// digits and Latin letters kept in their order and brackets mirrored.
QString toLogical(const QString &visual);

} // namespace Exchange::VisualHebrew
