#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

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

    // For tests: the next messages are not shown; each takes the next of these
    // answers, and its text is kept (takeShownMessages) for the test to read.
    static void setNextAnswers(const QList<int> &answers);
    static QStringList takeShownMessages();

private:
    void fitText(bool okAlone);
    void keepClearOfButtons();

    QWidget *m_panel = nullptr;
    QWidget *m_textFrame = nullptr;
    QLabel *lblMSG;
    PictureButton *cmdOK;
    PictureButton *cmdCancel;
    int m_answer = AnswerCancel;
};

// Shows the message dialog once; see frm42MSG::Mmsg.
int Mmsg(const QString &txt, int btype, QWidget *parent = nullptr);
