/*
 * Builds and runs the program's modal message dialog. The constructor lays out a fixed-size
 * borderless window: two nested coloured boxes, a centred, word-wrapped, right-to-left label, and
 * two picture buttons, all placed by fixed geometry. Each button's click stores an answer in
 * m_answer and then closes the dialog. Mmsg resets that answer, hides Cancel when btype is 1, sets
 * the text, beeps, centres the dialog on the primary screen and blocks in exec(). The free Mmsg
 * builds a new dialog for each message.
 */
#include "shell/frm42MSG.h"

#include "shell/PictureButton.h"
#include "shell/Twips.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

namespace {

const QColor WindowBlue(21, 43, 127);
const QColor PanelBlue(204, 223, 255);

// Paints a plain one-coloured rectangle at fixed geometry. Setting the palette's Window role alone
// paints nothing until autoFillBackground is set. Boxes made earlier lie beneath later siblings,
// so both boxes sit under the label.
QWidget *filledBox(QWidget *parent, const QColor &color, const QRect &geometry)
{
    auto *box = new QWidget(parent);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, color);
    box->setPalette(palette);
    box->setAutoFillBackground(true);
    box->setGeometry(geometry);
    return box;
}

PictureButton *pictureButton(QWidget *parent, const char *name, const QString &picture,
                             const QRect &geometry)
{
    auto *button = new PictureButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setFaceColor(WindowBlue);
    button->setHoverColor(WindowBlue.lighter(140));
    // The picture is 8 pixels smaller than the button in each dimension, for example 92 by 32
    // inside a 100 by 40 button.
    button->setPicture(QIcon(picture), geometry.size() - QSize(8, 8));
    return button;
}

} // namespace

frm42MSG::frm42MSG(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frm42MSG"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(tw(5085), tw(2115));

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, WindowBlue);
    setPalette(palette);
    setAutoFillBackground(true);

    filledBox(this, PanelBlue, twRect(120, 120, 4845, 1875));
    filledBox(this, WindowBlue, twRect(375, 240, 4335, 855));

    lblMSG = new QLabel(this);
    lblMSG->setObjectName(QStringLiteral("lblMSG"));
    lblMSG->setGeometry(twRect(435, 300, 4215, 735));
    lblMSG->setAutoFillBackground(true);
    QPalette labelPalette = lblMSG->palette();
    labelPalette.setColor(QPalette::Window, Qt::white);
    labelPalette.setColor(QPalette::WindowText, WindowBlue);
    lblMSG->setPalette(labelPalette);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    lblMSG->setFont(font);
    lblMSG->setAlignment(Qt::AlignCenter);
    lblMSG->setWordWrap(true);
    lblMSG->setLayoutDirection(Qt::RightToLeft);
    lblMSG->setTextFormat(Qt::PlainText);

    cmdOK = pictureButton(this, "cmdOK", QStringLiteral(":/buttons/ok.svg"), twRect(2775, 1200, 1695, 615));
    cmdCancel = pictureButton(this, "cmdCancel", QStringLiteral(":/buttons/cancel.svg"),
                              twRect(615, 1200, 1695, 615));

    // The answer is stored before accept() or reject() because exec() in Mmsg returns as soon as
    // either of them runs.
    connect(cmdOK, &QAbstractButton::clicked, this, [this] {
        m_answer = AnswerOK;
        accept();
    });
    connect(cmdCancel, &QAbstractButton::clicked, this, [this] {
        m_answer = AnswerCancel;
        reject();
    });
}

int frm42MSG::Mmsg(const QString &txt, int btype)
{
    // Reset first, so that closing by Escape or by any way other than OK reads as Cancel.
    m_answer = AnswerCancel;
    if (btype == 1) {
        cmdCancel->hide();
        cmdOK->move(tw(1635), cmdOK->y());
    }
    lblMSG->setText(txt);
    QApplication::beep();

    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    cmdOK->setFocus();
    exec();
    return m_answer == AnswerOK ? AnswerOK : AnswerCancel;
}

int Mmsg(const QString &txt, int btype, QWidget *parent)
{
    frm42MSG dialog(parent);
    return dialog.Mmsg(txt, btype);
}
