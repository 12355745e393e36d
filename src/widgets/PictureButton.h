#pragma once

#include <QAbstractButton>
#include <QColor>

// The push button every window uses: a flat face that takes a hover colour
// while the pointer is over it, an optional picture above an optional caption
// of one or more lines, and a two-state mode (checkable) whose value is
// isChecked().
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget *parent = nullptr);

    QColor faceColor() const { return m_face; }
    void setFaceColor(const QColor &color);
    QColor hoverColor() const { return m_hover; }
    void setHoverColor(const QColor &color);

    // The picture fills its size, centred, drawn from the icon at the device's
    // pixel ratio so that vector pictures stay sharp.
    void setPicture(const QIcon &picture, const QSize &size);

    // The face colour in use now: the hover colour while the pointer is over the button.
    QColor currentFaceColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    QString displayedCaption() const;

    QColor m_face = Qt::white;
    QColor m_hover;
    Qt::FocusReason m_focusReason = Qt::OtherFocusReason;
};
