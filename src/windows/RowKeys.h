#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;

// The keys of a list of entries: Enter edits the chosen row, Delete asks to
// delete it. The view keeps its arrows; a dialog open over it keeps its own keys.
class RowKeys : public QObject {
public:
    RowKeys(QAbstractItemView *view, std::function<void()> edit, std::function<void()> remove);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_edit;
    std::function<void()> m_remove;
};
