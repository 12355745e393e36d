#pragma once

#include <QLabel>

// A label for captions of several lines: its text keeps the CR LF line breaks
// it was given, and it lays the lines out itself, each as its own paragraph in
// the label's direction, wrapped at word boundaries when word wrap is on. Runs
// of spaces where a line wraps hang off its end instead of moving the line
// away from its edge, and lines follow each other at the font's own height.
class CaptionLabel : public QLabel {
    Q_OBJECT
public:
    explicit CaptionLabel(QWidget *parent = nullptr);

    // The height the text takes when laid out within the label's width.
    qreal textHeight() const;
    // How many lines the text takes there.
    int lineCount() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    template <typename Visit> qreal layOut(Visit &&visit) const;
};
