/*
 * Sets up and tears down what each GUI test function uses. init() gives it a fresh session, folder
 * and modal guard, and cleanup() closes every window before the session is reset and the folder
 * goes.
 */
#include "support/gui/GuiTestBase.h"

#include "support/gui/Dialogs.h"
#include "support/gui/ModalGuard.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>

void GuiTestBase::init()
{
    m_session = {};
    m_folder = std::make_unique<TestFolder>();
    m_guard = std::make_unique<ModalGuard>();
}

void GuiTestBase::cleanup()
{
    m_guard.reset();
    m_main.reset();
    // Windows are popped from the back, so the newest is deleted first.
    while (!m_windows.empty())
        m_windows.pop_back();
    m_session = {};
    // The folder goes last, after everything that used its data file.
    m_folder.reset();
}

void GuiTestBase::openStore()
{
    m_session.store = m_folder->openStore();
}

MainWindow *GuiTestBase::startMainWindow(QDate today, int guideDelayMs)
{
    m_main = std::make_unique<MainWindow>(MainWindowOptions{m_folder->path(), today, guideDelayMs});
    m_main->show();
    if (!QTest::qWaitForWindowExposed(m_main.get()))
        qWarning("the main window was not shown");
    return m_main.get();
}

void GuiTestBase::closeMainWindow()
{
    m_main.reset();
}

Session &GuiTestBase::session()
{
    // Once the main window runs, its own session is used instead of m_session.
    return m_main ? m_main->session() : m_session;
}
