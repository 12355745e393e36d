/*
 * Wraps the style Qt picked for the desktop in a proxy that changes only title-bar icons asked for
 * without a style option. The menu button gets the application's window icon, and the other
 * title-bar buttons get a DeferredIcon engine. That engine keeps the base style and the icon kind,
 * asks the style for the real icon on the first paint, pixmap, size or null query, and reuses it
 * after that. Everything else goes to QProxyStyle unchanged.
 */
#include "widgets/ProgramStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>

namespace {

// A standard icon asked of the style only when it is drawn or measured.
class DeferredIcon : public QIconEngine {
public:
    DeferredIcon(const QStyle *style, QStyle::StandardPixmap which) : m_style(style), m_which(which) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("DeferredIcon"); }
    // A clone starts unloaded and asks the style for its own icon when first used.
    QIconEngine *clone() const override { return new DeferredIcon(m_style, m_which); }

private:
    const QIcon &icon()
    {
        if (!m_loaded) {
            m_loaded = true;
            // The QPointer becomes null if the base style is deleted, and the application's
            // current style is used instead.
            const QStyle *style = m_style ? m_style.data() : QApplication::style();
            m_icon = style->standardIcon(m_which);
        }
        return m_icon;
    }

    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_which;
    bool m_loaded = false;
    QIcon m_icon;
};

bool titleBarPicture(QStyle::StandardPixmap which)
{
    switch (which) {
    case QStyle::SP_TitleBarMenuButton:
    case QStyle::SP_TitleBarMinButton:
    case QStyle::SP_TitleBarMaxButton:
    case QStyle::SP_TitleBarCloseButton:
    case QStyle::SP_TitleBarNormalButton:
    case QStyle::SP_TitleBarShadeButton:
    case QStyle::SP_TitleBarUnshadeButton:
    case QStyle::SP_TitleBarContextHelpButton:
        return true;
    default:
        return false;
    }
}

} // namespace

// Built from the style's name, so the proxy makes its own base style rather than wrapping the
// application's instance.
ProgramStyle::ProgramStyle() : QProxyStyle(QApplication::style()->name()) {}

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                 const QWidget *widget) const
{
    // The menu button's picture is drawn as the window is made, to measure
    // its title bar: the application's icon, the one a window shows.
    if (standardIcon == SP_TitleBarMenuButton && !option)
        return QApplication::windowIcon();
    if (titleBarPicture(standardIcon) && !option)
        return QIcon(new DeferredIcon(baseStyle(), standardIcon));
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
