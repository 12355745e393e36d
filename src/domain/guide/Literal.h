#pragma once

#include <QString>
#include <QStringView>

#include <string_view>

// The program's fixed texts are kept as UTF-16 literals (u"…") in constant
// tables; this turns one into a QString.
inline QString fromView(std::u16string_view text)
{
    return QStringView(text).toString();
}
