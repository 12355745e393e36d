#pragma once

#include <QString>

class QWidget;

// The messages more than one window shows.
namespace Messages {
inline const QString SaveFailed = QStringLiteral("שמירת הנתונים נכשלה");
inline const QString NoDataFile = QStringLiteral("לא ניתן לפתוח את קובץ הנתונים");
inline const QString EmptyTable = QStringLiteral("אין ערכים בטבלה");
// The shared data on the site's server.
inline const QString ServerUnreachable = QStringLiteral("לא ניתן להתחבר לשרת הנתונים");
inline const QString AdminOnly = QStringLiteral("רק מנהל המערכת רשאי לשנות נתונים אלה");
inline const QString ConfirmDelete = QStringLiteral("נתון זה ימחק. האם להמשיך?");

// Asks whether the chosen entry is to be deleted; true for OK. answer gets
// the dialog's answer (1 OK, 2 otherwise).
bool confirmDelete(QWidget *parent, int *answer);
} // namespace Messages
