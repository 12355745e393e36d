/*
 * Reads an SVG file's text elements, including text inside nested elements, as
 * whitespace-simplified strings, and keeps those longer than one character. describePicture sets a
 * widget's accessible name and joins those words with commas as its description.
 */
#include "widgets/PictureWords.h"

#include <QFile>
#include <QWidget>
#include <QXmlStreamReader>

QStringList pictureWords(const QString &svgFile)
{
    QFile file(svgFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList words;
    QXmlStreamReader xml(&file);
    // Malformed XML ends the loop, and the words found before it are kept.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("text"))
            continue;
        const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        if (text.size() > 1)
            words.append(text);
    }
    return words;
}

void describePicture(QWidget *picture, const QString &name, const QString &svgFile)
{
    picture->setAccessibleName(name);
    picture->setAccessibleDescription(pictureWords(svgFile).join(QStringLiteral(", ")));
}
