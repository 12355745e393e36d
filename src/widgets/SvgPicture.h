#pragma once

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QSvgWidget>

// A picture drawn from an SVG file that is read the first time the picture is
// shown: the guide holds many pictures, and most sessions never see most of
// them. The drawing is kept as a pixmap of the widget's size at the screen's
// pixel ratio, so a page that shows the picture again only copies it.
class SvgPicture : public QSvgWidget {
    Q_OBJECT
public:
    explicit SvgPicture(const QString &file, QWidget *parent = nullptr) : QSvgWidget(parent), m_file(file) {}

    const QString &file() const { return m_file; }
    // Draws another file from now on.
    void setFile(const QString &file)
    {
        if (file == m_file)
            return;
        m_file = file;
        if (m_loaded) {
            load(m_file);
            m_drawn = QPixmap();
            update();
        }
    }
    bool isLoaded() const { return m_loaded; }
    // Reads the picture now, unless it has been read.
    void ensureLoaded()
    {
        if (!m_loaded) {
            m_loaded = true;
            load(m_file);
            m_drawn = QPixmap();
        }
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        ensureLoaded();
        QSvgWidget::showEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        ensureLoaded();
        const qreal ratio = devicePixelRatioF();
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        if (m_drawn.size() != pixels || m_drawn.devicePixelRatio() != ratio) {
            m_drawn = QPixmap(pixels);
            m_drawn.setDevicePixelRatio(ratio);
            m_drawn.fill(Qt::transparent);
            QPainter onPixmap(&m_drawn);
            renderer()->render(&onPixmap, QRectF(QPointF(0, 0), QSizeF(size())));
        }
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_drawn);
    }

private:
    QString m_file;
    bool m_loaded = false;
    QPixmap m_drawn;
};
