#include "widgets/QtHebrew.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QToolTip>
#include <QTranslator>
#include <QTreeView>

namespace {

// A date and time in Latin letters and digits, read left to right inside the
// right-to-left list ("14 Dec 2026 00:17:29", not "Dec 2026 00:17:29 14").
class LeftToRightCells : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = QChar(0x2066) + option->text + QChar(0x2069);
    }
};

constexpr int LongTipLines = 6;
constexpr int TipFrame = 12;
constexpr int TipOffset = 18;

// Qt's file dialog gives its columns fixed widths that cut a Hebrew date
// ("13 Dec…:37:06"): as it is shown, the columns take their texts' widths.
class FileDialogColumns : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A tooltip of many lines (a code's clashes) opens above its control:
        // below it, it would cover the window's status line and buttons.
        if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            const QString tip = widget->toolTip();
            const int lines = int(tip.count(u'\n')) + 1;
            if (lines >= LongTipLines && !Qt::mightBeRichText(tip)) {
                const int height = lines * QFontMetrics(QToolTip::font()).lineSpacing() + TipFrame;
                const QPoint above = widget->mapToGlobal(QPoint(widget->width() / 2, 0));
                // Qt puts a tip's corner a little below and right of the point it is given.
                QToolTip::showText(above - QPoint(0, height + TipOffset), tip, widget);
                return true;
            }
        }
        if (event->type() == QEvent::Show) {
            if (auto *dialog = qobject_cast<QFileDialog *>(watched)) {
                if (auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"))) {
                    details->header()->setStretchLastSection(false);
                    details->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
                    details->header()->setSectionResizeMode(0, QHeaderView::Stretch);
                    constexpr int DateColumn = 3;
                    if (!details->itemDelegateForColumn(DateColumn))
                        details->setItemDelegateForColumn(DateColumn, new LeftToRightCells(details));
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

bool QtHebrew::install(QApplication &app)
{
    app.installEventFilter(new FileDialogColumns(&app));
    auto *translator = new QTranslator(&app);
    const bool loaded =
        translator->load(QLocale(QLocale::Hebrew, QLocale::Israel), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QApplication::installTranslator(translator);
    else
        delete translator;
    // Set, not left to the translation: without it the windows still read right to left.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    // The program's own texts are Arial: so are Qt's, and the tooltips, at the size the system gives.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Arial")});
    QApplication::setFont(font);
    QToolTip::setFont(font);
    return loaded;
}
