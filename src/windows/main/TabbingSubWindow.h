#pragma once

#include <QMdiSubWindow>

// A child window of the main window that Tab and Shift+Tab leave: the focus
// goes on through the main window's controls (its top bar) and comes back,
// where a plain sub-window would keep it going round inside.
class TabbingSubWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit TabbingSubWindow(QWidget *parent = nullptr) : QMdiSubWindow(parent) {}

protected:
    bool focusNextPrevChild(bool next) override;
};
