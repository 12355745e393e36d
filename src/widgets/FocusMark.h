#pragma once

#include <QWidget>

// A clear frame drawn over a control's edges while it has the focus from the
// keyboard, for controls whose own mark is faint or missing (a white page, a
// tree before a node is chosen, a small tool button). It takes no clicks.
class FocusMark : public QWidget {
public:
    // Gives target a mark of its own; the mark lives as long as target.
    static void attach(QWidget *target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    explicit FocusMark(QWidget *target);
    QWidget *m_target;
};
