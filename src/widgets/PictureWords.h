#pragma once

#include <QString>
#include <QStringList>

// The words an SVG picture shows (its text elements, in document order), for
// its accessible description: what a sighted user reads on it. Single
// characters (the keys of a dial pad) are left out; a file that cannot be
// read shows none.
QStringList pictureWords(const QString &svgFile);

// Names a picture for a screen reader: name, and the words it shows as its description.
class QWidget;
void describePicture(QWidget *picture, const QString &name, const QString &svgFile);
