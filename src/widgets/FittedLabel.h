#pragma once

#include <QLabel>

// A one-line label whose text is never cut: a text too wide for the label is
// drawn in a smaller font, down to a floor, and past that elided in the
// middle, with the whole text in the label's tooltip. text() stays whole.
class FittedLabel : public QLabel {
    Q_OBJECT
public:
    explicit FittedLabel(QWidget *parent = nullptr);

    void setFloorPointSize(qreal points) { m_floor = points; }

    // The font and the text as they are drawn in the label's present width.
    QFont shownFont() const;
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    qreal room() const;

    qreal m_floor = 8;
};
