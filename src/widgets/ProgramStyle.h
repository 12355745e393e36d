#pragma once

#include <QProxyStyle>

// The style Qt chose for this desktop, drawing everything as it does, but for
// the pictures of a child window's title bar: the menu button shows the
// application's icon, and the other buttons' pictures are read when first
// drawn, not when the window is made. Qt's come from PNG files, and reading
// the first of them loads every image format Qt has (a quarter of a megabyte
// at each start), while the program's child windows have no title bar at all.
class ProgramStyle : public QProxyStyle {
public:
    ProgramStyle();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                       const QWidget *widget) const override;
};
