#pragma once

#include <QRect>

// Window geometry is kept in twips (1/1440 inch); 15 twips make one logical
// pixel at 96 dots per inch, and Qt's high-DPI scaling does the rest.
constexpr int tw(int twips)
{
    return (twips >= 0 ? twips + 7 : twips - 7) / 15;
}

constexpr QRect twRect(int left, int top, int width, int height)
{
    return QRect(tw(left), tw(top), tw(width), tw(height));
}
