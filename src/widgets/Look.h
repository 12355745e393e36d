#pragma once

#include <QColor>
#include <QFont>
#include <QRect>

class QAbstractButton;
class QCursor;
class QDialog;
class QLabel;
class QLineEdit;
class QPainter;
class QWidget;
class PictureButton;

// What the program's windows share in their look.
namespace Look {

inline const QColor WindowBlue(21, 43, 127);    // dialog frames, strips, headings
inline const QColor PanelBlue(204, 223, 255);   // message panel, feature names
inline const QColor PanelGrey(224, 224, 224);   // entry dialog panels
inline const QColor HoverOrange(255, 192, 128); // hovered and chosen buttons

QFont arial(qreal points, bool bold = false);

// A plain box of one colour, placed on parent.
QWidget *filledBox(QWidget *parent, const QColor &color, const QRect &geometry);

// The caption-less picture buttons of the dialogs.
PictureButton *okButton(QWidget *parent, const QRect &geometry, const char *name = "cmdOK");
PictureButton *crossButton(QWidget *parent, const QRect &geometry, const char *name);

// A white button that turns the hover colour under the mouse.
PictureButton *hoverButton(QWidget *parent, const char *name, const QRect &geometry);
// A white text button with the hover colour, as in the windows' button rows.
PictureButton *textButton(QWidget *parent, const char *name, const QString &caption, const QRect &geometry);

// The background of a child window: the picture, and the dark strip across the top.
void paintChildWindow(QPainter &painter, const QRect &rect);

// Puts a frameless dialog in the middle of the screen.
void centreOnScreen(QWidget *window);

// The entry dialogs' frame: borderless, modal, centred, a light-grey panel on
// dark blue. Sizes in twips.
void entryDialogFrame(QDialog *dialog, int width, int height);
// A white, bold caption beside an entry box.
QLabel *captionLabel(QWidget *parent, const char *name, const QString &text, const QRect &geometry);
// An entry box of the dialogs: bold dark-blue text, right to left, at most maxLength characters.
QLineEdit *entryBox(QWidget *parent, const char *name, int maxLength, const QRect &geometry);
// The heading across the top of an entry dialog.
QLabel *dialogHeading(QWidget *parent, const char *name, const QString &text, const QRect &geometry);

// Enter or Return that no control of the dialog takes for itself (a one-line
// box, the printer list) presses button, as a dialog's default button does.
// Escape closes every dialog as its cross does (QDialog::reject).
void pressOnEnter(QDialog *dialog, QAbstractButton *button);

// The hidden picture of the pointing hand (imgHand) that links take as their
// cursor, and that cursor.
QLabel *handPicture(QWidget *parent);
QCursor handCursor(const QLabel *handPicture);

// Selects the whole text of a box (line or plain text) whenever it gets the
// focus, so that typing replaces it.
void selectAllOnFocus(QWidget *box);

} // namespace Look
