#pragma once

#include <QTest>

// Types text into widget key by key, any script: QTest::keyClicks knows only
// the Latin keys.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}
