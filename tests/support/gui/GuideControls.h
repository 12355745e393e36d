#pragma once

#include <QObject>
#include <QString>

// A control of a window found by its object name, as the window names it; a
// missing one stops the test program with its name instead of a crash on a
// null pointer.
template <typename T = QWidget> T *control(const QObject *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return found;
}
