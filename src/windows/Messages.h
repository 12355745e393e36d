#pragma once

#include "storage/Stores.h"

#include <QString>
#include <QStringList>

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
// Another copy of the program changed or deleted the entry since the user chose it.
inline const QString EntryChanged = QStringLiteral("נתון זה שונה בינתיים. לא בוצע שינוי");
inline const QString EntryGone = QStringLiteral("נתון זה נמחק בינתיים. לא בוצע שינוי");
inline const QString CodesChanged = QStringLiteral("הקודים שונו בינתיים. לא בוצע שינוי");
// Added to a changed-meanwhile message where the typed input stays.
inline const QString SaveAgain = QStringLiteral("לחיצה נוספת על אישור תשמור את מה שהוקלד");
// Names what the other program changed (fields or codes), as a line of its
// own ending in a line break; empty when nothing is named.
QString changedElsewhere(const QStringList &names);

// Asks whether the entry described (its number and name, or its name) is to
// be deleted; true for OK.
bool confirmDelete(QWidget *parent, const QString &entry);

// Asks where to save a PDF: the chosen path, ".pdf" added when the name has
// none (asking before replacing that file, which the dialog never saw); empty
// when the user cancels.
QString askPdfPath(QWidget *parent);

// Tells the user why a change was not done; nothing for one that was.
void tellNotDone(ChangeResult result, QWidget *parent);
} // namespace Messages
