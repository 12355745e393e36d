/*
 * Builds a frameless, application-modal message box with a centred plain-text label and OK and
 * Cancel buttons. Mmsg runs it and returns AnswerOK only when OK was clicked. A queue of preset
 * answers, held in file-level state shared by every dialog, lets Mmsg skip the dialog: while the
 * queue is not empty, each call records its text and consumes one answer. The free Mmsg function
 * builds a dialog on the stack for a single call.
 */
#include "widgets/frm42MSG.h"

#include "widgets/Look.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"

#include <QApplication>

#include <QLabel>
#include <utility>

frm42MSG::frm42MSG(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frm42MSG"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(tw(5085), tw(2115));

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Look::WindowBlue);
    setPalette(palette);
    setAutoFillBackground(true);

    Look::filledBox(this, Look::PanelBlue, twRect(120, 120, 4845, 1875));
    Look::filledBox(this, Look::WindowBlue, twRect(375, 240, 4335, 855));

    lblMSG = new QLabel(this);
    lblMSG->setObjectName(QStringLiteral("lblMSG"));
    lblMSG->setGeometry(twRect(435, 300, 4215, 735));
    lblMSG->setAutoFillBackground(true);
    QPalette labelPalette = lblMSG->palette();
    labelPalette.setColor(QPalette::Window, Qt::white);
    labelPalette.setColor(QPalette::WindowText, Look::WindowBlue);
    lblMSG->setPalette(labelPalette);
    lblMSG->setFont(Look::arial(12));
    lblMSG->setAlignment(Qt::AlignCenter);
    lblMSG->setWordWrap(true);
    lblMSG->setLayoutDirection(Qt::RightToLeft);
    lblMSG->setTextFormat(Qt::PlainText);

    cmdOK = Look::okButton(this, twRect(2775, 1200, 1695, 615));
    cmdCancel = Look::crossButton(this, twRect(615, 1200, 1695, 615), "cmdCancel");

    connect(cmdOK, &QAbstractButton::clicked, this, [this] {
        m_answer = AnswerOK;
        accept();
    });
    connect(cmdCancel, &QAbstractButton::clicked, this, [this] {
        m_answer = AnswerCancel;
        reject();
    });
}

namespace {

QList<int> nextAnswers;
QStringList answeredMessages;

} // namespace

void frm42MSG::setNextAnswers(const QList<int> &answers)
{
    nextAnswers = answers;
    // Starting a new queue also forgets the messages recorded under the previous one.
    answeredMessages.clear();
}

QStringList frm42MSG::takeShownMessages()
{
    return std::exchange(answeredMessages, {});
}

int frm42MSG::Mmsg(const QString &txt, int btype)
{
    if (!nextAnswers.isEmpty()) {
        answeredMessages << txt;
        // Any queued value other than AnswerOK counts as Cancel, and once the queue is empty the
        // dialog shows again.
        return nextAnswers.takeFirst() == AnswerOK ? AnswerOK : AnswerCancel;
    }
    // Closing the dialog any way other than OK, such as with Escape, leaves this as Cancel.
    m_answer = AnswerCancel;
    if (btype == 1) {
        cmdCancel->hide();
        // With btype 1 only OK shows, moved to 1635 twips (tw gives 1642 / 15 = 109 pixels). Any
        // other btype keeps both buttons.
        cmdOK->move(tw(1635), cmdOK->y());
    }
    lblMSG->setText(txt);
    QApplication::beep();

    Look::centreOnScreen(this);
    cmdOK->setFocus();
    exec();
    return m_answer == AnswerOK ? AnswerOK : AnswerCancel;
}

int Mmsg(const QString &txt, int btype, QWidget *parent)
{
    frm42MSG dialog(parent);
    return dialog.Mmsg(txt, btype);
}
