/*
 * Builds the widgets and paint steps the windows share: fonts, one-colour boxes, picture and hover
 * buttons, the entry dialogs' frame, captions, entry boxes and headings, and two event filters.
 * Every helper creates its widget with the given parent, so Qt's parent ownership deletes it with
 * the window. The button helpers build on each other: textButton starts from hoverButton, and
 * okButton and crossButton start from pictureButton. entryDialogFrame sets the fixed size before
 * calling centreOnScreen, because centring works from the window's current rect.
 */
#include "widgets/Look.h"

#include "widgets/PictureButton.h"
#include "widgets/Twips.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>

namespace Look {

namespace {

// One instance, made by selectAllOnFocus, serves every box. It always returns false, so focus
// handling goes on as usual after it.
class SelectAllFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            // After the focus change, so that the click that gave the focus does not undo the selection.
            if (auto *line = qobject_cast<QLineEdit *>(watched))
                QTimer::singleShot(0, line, &QLineEdit::selectAll);
            else if (auto *plain = qobject_cast<QPlainTextEdit *>(watched))
                QTimer::singleShot(0, plain, &QPlainTextEdit::selectAll);
        }
        return false;
    }
};

// Installed on a dialog, it sees only the key presses that reach the dialog itself. It takes a key
// for itself only when it has clicked the button.
class EnterFilter : public QObject {
public:
    EnterFilter(QObject *parent, QAbstractButton *button) : QObject(parent), m_button(button) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad Enter key carries the keypad modifier, so that modifier is masked out, and
        // any other modifier lets the key pass. A hidden or disabled button, or one already
        // destroyed, leaves the key to the dialog.
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !m_button
            || !m_button->isVisible() || !m_button->isEnabled())
            return false;
        m_button->click();
        return true;
    }

private:
    // QPointer becomes null if the button is destroyed before the dialog, so click() is never
    // reached on a deleted button.
    QPointer<QAbstractButton> m_button;
};

} // namespace

QFont arial(qreal points, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The colour shows only because autoFillBackground paints the palette's Window role behind the
// widget.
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

// The picture is 8 pixels smaller than the button in each dimension, so a 113 by 41 button gets a
// 105 by 33 picture. The hover colour is the face blue made 40% lighter.
static PictureButton *pictureButton(QWidget *parent, const char *name, const QString &picture,
                                    const QRect &geometry)
{
    auto *button = new PictureButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setFaceColor(WindowBlue);
    button->setHoverColor(WindowBlue.lighter(140));
    button->setPicture(QIcon(picture), geometry.size() - QSize(8, 8));
    return button;
}

PictureButton *okButton(QWidget *parent, const QRect &geometry, const char *name)
{
    // A picture alone: a screen reader says the word.
    PictureButton *button = pictureButton(parent, name, QStringLiteral(":/buttons/ok.svg"), geometry);
    button->setAccessibleName(QStringLiteral("אישור"));
    return button;
}

PictureButton *crossButton(QWidget *parent, const QRect &geometry, const char *name)
{
    PictureButton *button = pictureButton(parent, name, QStringLiteral(":/buttons/cancel.svg"), geometry);
    button->setAccessibleName(QStringLiteral("ביטול"));
    return button;
}

PictureButton *hoverButton(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *button = new PictureButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setFaceColor(Qt::white);
    button->setHoverColor(HoverOrange);
    button->setLayoutDirection(Qt::RightToLeft);
    return button;
}

PictureButton *textButton(QWidget *parent, const char *name, const QString &caption, const QRect &geometry)
{
    auto *button = hoverButton(parent, name, geometry);
    button->setText(caption);
    button->setFont(arial(12, true));
    return button;
}

// The renderer is made once, parented to the application, and reused on every paint. The strip is
// filled after the picture, so it covers the picture's top 375 twips.
void paintChildWindow(QPainter &painter, const QRect &rect)
{
    static constexpr int StripHeight = 375;
    static auto *background = new QSvgRenderer(QStringLiteral(":/window-background.svg"), qApp);
    background->render(&painter, rect);
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), tw(StripHeight)), WindowBlue);
}

// Width and height are in twips. The grey panel is inset 60 twips on every side, so a 5000 by 3000
// dialog gets a 4880 by 2880 panel at (60, 60).
void entryDialogFrame(QDialog *dialog, int width, int height)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setFixedSize(tw(width), tw(height));
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, WindowBlue);
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
    filledBox(dialog, PanelGrey, twRect(60, 60, width - 120, height - 120));
    centreOnScreen(dialog);
}

QLabel *captionLabel(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setFont(arial(12, true));
    label->setAlignment(Qt::AlignCenter);
    label->setLayoutDirection(Qt::RightToLeft);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

// A maxLength of 0 or less keeps QLineEdit's own limit.
QLineEdit *entryBox(QWidget *parent, const char *name, int maxLength, const QRect &geometry)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(geometry);
    box->setFont(arial(12, true));
    box->setLayoutDirection(Qt::RightToLeft);
    // AlignAbsolute keeps AlignRight at the physical right edge; without it, the right-to-left
    // direction would mirror it to the left.
    box->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, WindowBlue);
    box->setPalette(palette);
    return box;
}

QLabel *dialogHeading(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setFont(arial(14));
    label->setAlignment(Qt::AlignCenter);
    label->setLayoutDirection(Qt::RightToLeft);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, WindowBlue);
    label->setPalette(palette);
    return label;
}

// Taking the window's own centre from the centre of the screen's available area gives the top-left
// corner that centres the window. With no primary screen, the window stays where it is.
void centreOnScreen(QWidget *window)
{
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

void pressOnEnter(QDialog *dialog, QAbstractButton *button)
{
    // The dialog sees the key only when the control with the focus has let it
    // pass: a button takes Enter itself, a box of several lines makes a new line.
    dialog->installEventFilter(new EnterFilter(dialog, button));
}

// The filter is created once, parented to the application, and shared by every box passed in.
void selectAllOnFocus(QWidget *box)
{
    static auto *filter = new SelectAllFilter(qApp);
    box->installEventFilter(filter);
}

// The label stays hidden and is found by its name. It holds the 32 by 32 pixmap that handCursor
// turns into the cursor.
QLabel *handPicture(QWidget *parent)
{
    auto *picture = new QLabel(parent);
    picture->setObjectName(QStringLiteral("imgHand"));
    picture->setPixmap(QIcon(QStringLiteral(":/cursors/hand.svg")).pixmap(QSize(32, 32)));
    picture->hide();
    return picture;
}

QCursor handCursor(const QLabel *handPicture)
{
    // The fingertip is the hot spot.
    return QCursor(handPicture->pixmap(), 11, 1);
}

} // namespace Look
