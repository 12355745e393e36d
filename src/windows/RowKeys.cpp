/*
 * Filters key presses on an item view: a bare Enter or Return runs the edit callback and a bare
 * Delete runs the remove callback, and the filter consumes the key. Every other key passes on to
 * the view.
 */
#include "windows/RowKeys.h"

#include <QAbstractItemView>
#include <QKeyEvent>

RowKeys::RowKeys(QAbstractItemView *view, std::function<void()> edit, std::function<void()> remove)
    : QObject(view), m_edit(std::move(edit)), m_remove(std::move(remove))
{
    view->installEventFilter(this);
}

bool RowKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // The keypad's Enter arrives with KeypadModifier, which the test below ignores, so it still
    // counts as bare.
    const auto *key = static_cast<QKeyEvent *>(event);
    // With a modifier the key is someone else's (Ctrl+Enter, Shift+Delete).
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_edit();
        return true;
    case Qt::Key_Delete:
        m_remove();
        return true;
    default:
        return false;
    }
}
