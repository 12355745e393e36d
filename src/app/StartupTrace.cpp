/*
 * Times the start-up by watching every paint in the application. An application-wide event filter
 * notes the first paint of any widget in the main window, and the first paint of the guide or any
 * widget inside it. Each note is printed from a zero timer, so its time falls after the whole
 * paint pass. The filter removes itself once both are stamped, or once the main window has painted
 * and its start-up did not succeed, so later paints cost nothing.
 */
#include "app/StartupTrace.h"

#include "windows/guide/GuideWindow.h"
#include "windows/main/MainWindow.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <ctime>

double monotonicMs()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds joined in ms: tv_sec 2 and tv_nsec 500000 give 2000 + 0.5 = 2000.5.
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

StartupTrace::StartupTrace(double started, MainWindow *window) : m_started(started), m_window(window)
{
    // The interval is kept only when the start timer is running at construction; otherwise
    // m_timerMs stays 0 and the guide's line carries no note.
    if (window->Timer1->isActive())
        m_timerMs = window->Timer1->interval();
    qApp->installEventFilter(this);
}

bool StartupTrace::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (!m_painted && widget->window() == m_window) {
        m_painted = true;
        stampAfterPaint("first-paint");
    }
    QWidget *guide = m_window->guide();
    if (!m_guideShown && guide && (widget == guide || guide->isAncestorOf(widget))) {
        m_guideShown = true;
        stampAfterPaint("guide-shown", m_timerMs > 0 ? "start timer included" : "");
    }
    if (m_painted && (m_guideShown || !m_window->startupSucceeded()))
        qApp->removeEventFilter(this);
    return false;
}

void StartupTrace::stampAfterPaint(const char *what, const char *note)
{
    // A zero timer runs once the event loop is back, after every widget of
    // this paint has been painted and the window flushed.
    QTimer::singleShot(0, this, [this, what, note] { print(what, monotonicMs(), note); });
}

void StartupTrace::print(const char *what, double at, const char *note) const
{
    std::fprintf(stderr, "pbxguide startup: %s %.3f ms monotonic, %.3f ms after main", what, at,
                 at - m_started);
    if (*note)
        std::fprintf(stderr, " (%s: %d ms)", note, m_timerMs);
    std::fprintf(stderr, "\n");
    std::fflush(stderr);
}
