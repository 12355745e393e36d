#include "windows/main/TabbingSubWindow.h"

#include <QApplication>

namespace {

bool takesTab(const QWidget *widget, const QWidget *window)
{
    // A child window is no stop of its own: its controls are.
    return !qobject_cast<const QMdiSubWindow *>(widget) && (widget->focusPolicy() & Qt::TabFocus)
           && widget->isEnabled() && widget->isVisibleTo(window) && widget->isVisible()
           && !widget->focusProxy() && widget->window() == window;
}

} // namespace

bool TabbingSubWindow::focusNextPrevChild(bool next)
{
    QWidget *from = QApplication::focusWidget();
    if (!from || (from != this && !isAncestorOf(from)))
        return QMdiSubWindow::focusNextPrevChild(next);
    // The main window's chain, as Qt walks it for a window of its own.
    QWidget *top = window();
    for (QWidget *w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (takesTab(w, top)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}
