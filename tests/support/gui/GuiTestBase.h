#pragma once

#include "support/TestFolder.h"
#include "support/gui/GuideControls.h"
#include "support/gui/ModalGuard.h"
#include "windows/Session.h"
#include "windows/main/MainWindow.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

// What the GUI tests share, in the manner of KeePassXC's GUI tests: for each
// test function a fresh program folder with its data file and a fresh
// session; the windows a test makes through make() or startMainWindow(),
// closed before the session goes; and a guard that fails the test at once,
// naming the dialog, when a modal dialog comes up that the test did not
// announce (DialogAnswer, ExpectDialog), instead of hanging until the time
// limit. A test class with an init() or cleanup() of its own calls these.
class GuiTestBase : public QObject {
    Q_OBJECT
protected:
    TestFolder &folder() const { return *m_folder; }
    // Opens the folder's data file as the session's store.
    void openStore();
    // A window built on its own, closed and deleted before the session is reset.
    template <typename Window, typename... Args> Window *make(Args &&...args)
    {
        auto *window = new Window(std::forward<Args>(args)...);
        m_windows.emplace_back(window);
        return window;
    }
    // The program's main window on the folder, shown; today is the date its
    // start-up compares with.
    MainWindow *startMainWindow(QDate today = QDate(2026, 1, 1), int guideDelayMs = 300);
    MainWindow *mainWindow() const { return m_main.get(); }
    // Closes and deletes the main window (and what it holds) now.
    void closeMainWindow();
    // The main window's control of that object name, or null.
    template <typename Control> Control *control(const QString &name) const
    {
        return m_main ? m_main->template findChild<Control *>(name) : nullptr;
    }
    // The control of that object name in another window (GuideControls.h),
    // which this class's own control() would otherwise hide.
    template <typename Control> static Control *control(const QObject *window, const QString &name)
    {
        return ::control<Control>(window, name);
    }
    // What the windows under test share; the main window's once it runs.
    Session &session();

protected slots:
    void init();
    void cleanup();

private:
    Session m_session;
    std::unique_ptr<TestFolder> m_folder;
    std::vector<std::unique_ptr<QWidget>> m_windows;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<ModalGuard> m_guard;
};
