#pragma once

#include <QDialog>

class QLabel;
class PictureButton;

// The program's own message dialog: a borderless window in the program's
// colours with the message and one (OK) or two (OK, Cancel) picture buttons.
class frm42MSG : public QDialog {
    Q_OBJECT
public:
    enum Answer { AnswerOK = 1, AnswerCancel = 2 };

    explicit frm42MSG(QWidget *parent = nullptr);

    // Shows txt modally and waits. btype 1 shows OK alone, any other value OK
    // and Cancel. Returns 1 for OK and 2 for any other way the dialog closed.
    int Mmsg(const QString &txt, int btype);

private:
    QLabel *lblMSG;
    PictureButton *cmdOK;
    PictureButton *cmdCancel;
    int m_answer = AnswerCancel;
};

// Shows the message dialog once; see frm42MSG::Mmsg.
int Mmsg(const QString &txt, int btype, QWidget *parent = nullptr);

// The messages more than one window shows.
namespace Messages {
inline const QString SaveFailed = QStringLiteral("שמירת הנתונים נכשלה");
inline const QString NoDataFile = QStringLiteral("לא ניתן לפתוח את קובץ הנתונים");
inline const QString EmptyTable = QStringLiteral("אין ערכים בטבלה");
inline const QString ConfirmDelete = QStringLiteral("נתון זה ימחק. האם להמשיך?");
} // namespace Messages
