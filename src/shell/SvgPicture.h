#pragma once

#include <QSvgWidget>

// A picture drawn from an SVG file that is read the first time the picture is
// shown: the guide holds many pictures, and most sessions never see most of them.
class SvgPicture : public QSvgWidget {
    Q_OBJECT
public:
    SvgPicture(const QString &file, QWidget *parent = nullptr) : QSvgWidget(parent), m_file(file) {}

    const QString &file() const { return m_file; }
    bool isLoaded() const { return m_loaded; }
    // Reads the picture now, unless it has been read.
    void ensureLoaded()
    {
        if (!m_loaded) {
            m_loaded = true;
            load(m_file);
        }
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        ensureLoaded();
        QSvgWidget::showEvent(event);
    }

private:
    QString m_file;
    bool m_loaded = false;
};
