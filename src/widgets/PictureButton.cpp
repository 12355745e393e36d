#include "widgets/PictureButton.h"

#include <QKeyEvent>
#include <QPainter>

PictureButton::PictureButton(QWidget *parent) : QAbstractButton(parent)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
}

void PictureButton::setFaceColor(const QColor &color)
{
    m_face = color;
    update();
}

void PictureButton::setHoverColor(const QColor &color)
{
    m_hover = color;
    update();
}

void PictureButton::setPicture(const QIcon &picture, const QSize &size)
{
    setIcon(picture);
    setIconSize(size);
}

QColor PictureButton::currentFaceColor() const
{
    if (isEnabled() && underMouse() && m_hover.isValid())
        return m_hover;
    return m_face;
}

QString PictureButton::displayedCaption() const
{
    // A caption keeps its line breaks as typed (CR LF); the painter wants LF.
    return QString(text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QSize PictureButton::sizeHint() const
{
    const QSize caption = fontMetrics().size(0, displayedCaption());
    const QSize picture = icon().isNull() ? QSize() : iconSize();
    return QSize(qMax(caption.width(), picture.width()) + 16, caption.height() + picture.height() + 12);
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect face = rect();
    const bool sunken = isDown() || isChecked();

    QColor fill = currentFaceColor();
    if (sunken)
        fill = fill.darker(112);
    painter.fillRect(face, fill);

    // A light raised edge, drawn the other way round while pressed or checked.
    const QColor light = sunken ? QColor(128, 128, 128) : QColor(255, 255, 255);
    const QColor dark = sunken ? QColor(255, 255, 255) : QColor(128, 128, 128);
    painter.setPen(light);
    painter.drawLine(face.topLeft(), face.topRight());
    painter.drawLine(face.topLeft(), face.bottomLeft());
    painter.setPen(dark);
    painter.drawLine(face.bottomLeft(), face.bottomRight());
    painter.drawLine(face.topRight(), face.bottomRight());

    const QString caption = displayedCaption();
    const QRect inner = face.adjusted(3, 3, -3, -3).translated(sunken ? QPoint(1, 1) : QPoint());
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;

    QRect textArea = inner;
    if (!icon().isNull()) {
        const QSize size = iconSize();
        int top = inner.top() + (inner.height() - size.height()) / 2;
        if (!caption.isEmpty()) {
            const int textHeight = fontMetrics().size(0, caption).height();
            top = inner.top() + (inner.height() - size.height() - textHeight) / 2;
            textArea.setTop(top + size.height());
        }
        const QRect pictureRect(inner.left() + (inner.width() - size.width()) / 2, top, size.width(),
                                size.height());
        icon().paint(&painter, pictureRect, Qt::AlignCenter, mode);
    }

    if (!caption.isEmpty()) {
        painter.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.setFont(font());
        painter.setLayoutDirection(layoutDirection());
        painter.drawText(textArea, Qt::AlignCenter | Qt::TextWordWrap, caption);
    }

    if (hasFocus() && m_focusReason != Qt::MouseFocusReason) {
        // A dotted frame that stands out from the face, light or dark; the
        // style's own frame is too faint on the dialogs' dark-blue buttons.
        QPen pen(fill.lightness() < 128 ? Qt::white : Qt::black);
        pen.setStyle(Qt::DotLine);
        // Two pixels wide: one dotted pixel is lost on a busy face.
        pen.setWidth(2);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(face.adjusted(3, 3, -4, -4));
    }
}

void PictureButton::focusInEvent(QFocusEvent *event)
{
    // A click gives the focus without showing it, as push buttons do; the
    // keyboard, a window's first focus and a dialog's chosen button show it.
    m_focusReason = event->reason();
    QAbstractButton::focusInEvent(event);
}

void PictureButton::keyPressEvent(QKeyEvent *event)
{
    // Enter presses a focused button, as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
