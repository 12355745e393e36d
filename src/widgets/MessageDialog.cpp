/*
 * Shows a message in a fixed, borderless, modal dialog with OK and, unless OK alone is asked for,
 * Cancel, and returns the button that answered. Mmsg fills the label, and fitText grows the dialog
 * when the text overflows. The dialog is then centred, moved off the owner dialog's buttons by
 * keepClearOfButtons, and run with exec. Each button's lambda records m_answer before closing, so
 * any other way of closing leaves the Cancel that Mmsg set first. Two file-level lists, shared by
 * all dialogs, let tests answer messages without showing them.
 */
#include "widgets/MessageDialog.h"

#include "widgets/Look.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScreen>

#include <algorithm>
#include <utility>

// Geometry is in twips. The white label sits 60 twips inside the dark text frame on every side, so
// the frame shows as a border around the message.
MessageDialog::MessageDialog(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frm42MSG"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(tw(5085), tw(2115));
    setAccessibleName(QStringLiteral("הודעה"));

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Look::WindowBlue);
    setPalette(palette);
    setAutoFillBackground(true);

    m_panel = Look::filledBox(this, Look::PanelBlue, twRect(120, 120, 4845, 1875));
    m_textFrame = Look::filledBox(this, Look::WindowBlue, twRect(375, 240, 4335, 855));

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
    // With plain text, markup characters in a message are shown as they are written.
    lblMSG->setTextFormat(Qt::PlainText);

    cmdOK = Look::okButton(this, twRect(2775, 1200, 1695, 615));
    cmdCancel = Look::crossButton(this, twRect(615, 1200, 1695, 615), "cmdCancel");

    connect(cmdOK, &QAbstractButton::clicked, this, [this] {
        m_answer = MessageButton::OK;
        accept();
    });
    connect(cmdCancel, &QAbstractButton::clicked, this, [this] {
        m_answer = MessageButton::Cancel;
        reject();
    });
}

namespace {

// While this list is not empty, every Mmsg call takes its answer from the front of it instead of
// showing the dialog.
QList<MessageButton> nextAnswers;
QStringList answeredMessages;

} // namespace

// Setting new answers also forgets the texts kept before them.
void MessageDialog::setNextAnswers(const QList<MessageButton> &answers)
{
    nextAnswers = answers;
    answeredMessages.clear();
}

QStringList MessageDialog::takeShownMessages()
{
    // Returns the kept texts and leaves the list empty in one step.
    return std::exchange(answeredMessages, {});
}

MessageButton MessageDialog::Mmsg(const QString &txt, MessageButtons buttons)
{
    // A queued answer skips everything else: no beep, no window, and the requested buttons are
    // ignored.
    if (!nextAnswers.isEmpty()) {
        answeredMessages << txt;
        return nextAnswers.takeFirst();
    }
    // Set first, so that Escape or any other close without a button click reports Cancel.
    m_answer = MessageButton::Cancel;
    const bool okAlone = buttons == MessageButtons::OK;
    if (okAlone) {
        cmdCancel->hide();
        cmdOK->move(tw(1635), cmdOK->y());
    }
    lblMSG->setText(txt);
    // Read out with the dialog's name when it opens.
    setAccessibleDescription(txt);
    fitText(okAlone);
    QApplication::beep();

    // Centred only after fitText, so the grown size is the one centred. keepClearOfButtons then
    // works from this centred position.
    Look::centreOnScreen(this);
    keepClearOfButtons();
    cmdOK->setFocus();
    exec();
    return m_answer;
}

void MessageDialog::fitText(bool okAlone)
{
    // Most messages fit the dialog as it is drawn; a long one (a list) widens
    // it, then makes it taller, so that every line is read.
    const int labelWidth = lblMSG->width();
    // With word wrap on, heightForWidth gives the height the text needs at the current width. When
    // that fits, the centred layout stays as drawn.
    if (lblMSG->heightForWidth(labelWidth) <= lblMSG->height())
        return;
    lblMSG->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    lblMSG->setMargin(tw(60));
    const QScreen *primary = QGuiApplication::primaryScreen();
    const QRect screen = primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
    // 870 twips is the label's left and right inset in the dialog. The limit is 9000 twips minus
    // that inset, or less on a narrow screen, and never below the current width.
    const int widest = std::max(labelWidth, std::min(tw(9000), screen.width() - tw(1200)) - tw(870));
    // The label widens only as far as its one-line size hint asks, within that limit.
    const int width = std::min(widest, std::max(labelWidth, lblMSG->sizeHint().width()));
    const int height = std::min(lblMSG->heightForWidth(width), screen.height() - tw(2400));
    const int moreWidth = width - labelWidth;
    // The height never shrinks. The width cannot shrink either, because width is at least
    // labelWidth.
    const int moreHeight = std::max(0, height - lblMSG->height());
    setFixedSize(this->width() + moreWidth, this->height() + moreHeight);
    const auto grow = [&](QWidget *widget) {
        widget->resize(widget->width() + moreWidth, widget->height() + moreHeight);
    };
    grow(m_panel);
    grow(m_textFrame);
    grow(lblMSG);
    cmdCancel->move(cmdCancel->x(), cmdCancel->y() + moreHeight);
    // With OK alone, OK moves by half the added width, keeping its place relative to the middle.
    // With two buttons, OK follows the right edge and Cancel stays at the left.
    cmdOK->move(cmdOK->x() + (okAlone ? moreWidth / 2 : moreWidth), cmdOK->y() + moreHeight);
}

void MessageDialog::keepClearOfButtons()
{
    // Over a dialog (an entry form, centred like this one) the message leaves
    // the dialog's buttons in sight: above them when there is room, else below.
    const auto *owner = parentWidget() ? qobject_cast<const QDialog *>(parentWidget()->window()) : nullptr;
    if (!owner || !owner->isVisible())
        return;
    QRect buttons;
    for (const QAbstractButton *button : owner->findChildren<QAbstractButton *>()) {
        if (button->isVisible())
            buttons |= QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
    }
    const QRect mine(pos(), size());
    if (buttons.isEmpty() || !mine.intersects(buttons))
        return;
    const QScreen *screen = owner->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int gap = tw(120);
    // The dialog is tried first 120 twips above the buttons, and below them if that runs off the
    // screen. The clamp then keeps it inside the available area; a dialog taller than that area is
    // pinned to the top.
    int top = buttons.top() - gap - height();
    if (top < room.top())
        top = buttons.bottom() + 1 + gap;
    move(x(), std::clamp(top, room.top(), std::max(room.top(), room.bottom() + 1 - height())));
}

MessageButton Mmsg(const QString &txt, MessageButtons buttons, QWidget *parent)
{
    // Each call makes a fresh dialog that is destroyed on return, so only the test lists carry
    // over between calls.
    MessageDialog dialog(parent);
    return dialog.Mmsg(txt, buttons);
}
