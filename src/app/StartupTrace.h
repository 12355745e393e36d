#pragma once

#include <QObject>

class MainWindow;

// The monotonic clock in ms.
double monotonicMs();

// PBX_TRACE_STARTUP=1 prints two lines to standard error, for measuring the
// start-up: when the main window has finished its first paint, and when the
// guide window has finished its first paint. The guide's time includes the
// main window's start timer, during which the guide loads; its line names the
// timer's interval. Each line gives the monotonic clock in ms and the ms since
// main() began.
class StartupTrace : public QObject {
public:
    StartupTrace(double started, MainWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Stamps what once the paint under way has ended.
    void stampAfterPaint(const char *what, const char *note = "");
    void print(const char *what, double at, const char *note) const;

    double m_started;
    MainWindow *m_window;
    int m_timerMs = 0;
    bool m_painted = false;
    bool m_guideShown = false;
};
