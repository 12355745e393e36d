#pragma once

#include "widgets/Twips.h"

#include <QPalette>
#include <QRect>
#include <QWidget>

// Where the guide window's panels lie, one in front of the others, in twips.
inline constexpr QRect PageArea(120, 480, 8895, 7215);

// Makes widget one of the page area's panels: white, at the area's place.
inline void makeWhitePanel(QWidget *panel, const char *name)
{
    panel->setObjectName(QString::fromLatin1(name));
    panel->setGeometry(twRect(PageArea.x(), PageArea.y(), PageArea.width(), PageArea.height()));
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
}

inline QWidget *whitePanel(QWidget *parent, const char *name)
{
    auto *panel = new QWidget(parent);
    makeWhitePanel(panel, name);
    return panel;
}
