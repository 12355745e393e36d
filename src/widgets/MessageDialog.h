#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class PictureButton;

// The buttons a message shows.
enum class MessageButtons { OK, OKCancel };
// The button that answered a message; Cancel for any other way it closed.
enum class MessageButton { OK, Cancel };

// The program's own message dialog (frm42MSG): a borderless window in the
// program's colours with the message and one (OK) or two (OK, Cancel)
// picture buttons.
class MessageDialog : public QDialog {
    Q_OBJECT
public:
    explicit MessageDialog(QWidget *parent = nullptr);

    // Shows txt modally with these buttons and waits for the answer.
    MessageButton Mmsg(const QString &txt, MessageButtons buttons);

    // For tests: the next messages are not shown; each takes the next of these
    // answers, and its text is kept (takeShownMessages) for the test to read.
    static void setNextAnswers(const QList<MessageButton> &answers);
    static QStringList takeShownMessages();

private:
    void fitText(bool okAlone);
    void keepClearOfButtons();

    QWidget *m_panel = nullptr;
    QWidget *m_textFrame = nullptr;
    QLabel *lblMSG;
    PictureButton *cmdOK;
    PictureButton *cmdCancel;
    MessageButton m_answer = MessageButton::Cancel;
};

// Shows the message dialog once; see MessageDialog::Mmsg.
MessageButton Mmsg(const QString &txt, MessageButtons buttons, QWidget *parent = nullptr);
