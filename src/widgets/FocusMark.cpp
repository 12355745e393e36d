#include "widgets/FocusMark.h"

#include <QFocusEvent>
#include <QPainter>

void FocusMark::attach(QWidget *target)
{
    new FocusMark(target);
}

FocusMark::FocusMark(QWidget *target) : QWidget(target), m_target(target)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    target->installEventFilter(this);
}

bool FocusMark::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_target)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        // A click shows where it went by itself, as push buttons do.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason) {
            setGeometry(m_target->rect());
            raise();
            show();
        }
        break;
    case QEvent::FocusOut:
        hide();
        break;
    case QEvent::Resize:
        setGeometry(m_target->rect());
        break;
    default:
        break;
    }
    return false;
}

void FocusMark::paintEvent(QPaintEvent *)
{
    // Dark outside, light inside: seen on a white page and on a dark button alike.
    QPainter painter(this);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0), 2));
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    painter.setPen(QPen(QColor(255, 255, 255), 1));
    painter.drawRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5));
}
