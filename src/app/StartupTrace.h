#pragma once

#include <QObject>

class frm01Main;

// The monotonic clock in ms.
double monotonicMs();

// PBX_TRACE_STARTUP=1 prints two lines to standard error, for measuring the
// start-up: when the main window first paints, and when the guide window first
// paints after the start timer showed it, less the timer's interval. Each line
// gives the monotonic clock in ms and the ms since main() began.
class StartupTrace : public QObject {
public:
    StartupTrace(double started, frm01Main *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void print(const char *what, double at) const;

    double m_started;
    frm01Main *m_window;
    double m_timerWait = 0;
    bool m_painted = false;
    bool m_guideShown = false;
};
