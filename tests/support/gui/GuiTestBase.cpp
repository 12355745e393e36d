#include "support/gui/GuiTestBase.h"

#include "support/gui/Dialogs.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {

// The dialog's object name, title and texts, for the failure message.
QString describe(QWidget *dialog)
{
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        if (!label->text().trimmed().isEmpty())
            texts << label->text().simplified();
    }
    return QStringLiteral("an unexpected modal dialog: %1 (%2) \"%3\": %4")
        .arg(dialog->objectName(), QString::fromLatin1(dialog->metaObject()->className()),
             dialog->windowTitle(), texts.join(QStringLiteral(" | ")));
}

} // namespace

void GuiTestBase::init()
{
    m_session = {};
    m_folder = std::make_unique<TestFolder>();
    m_unexpected = nullptr;
    m_guard = new QTimer(this);
    m_guard->setInterval(100);
    connect(m_guard, &QTimer::timeout, this, &GuiTestBase::checkModalDialog);
    m_guard->start();
}

void GuiTestBase::cleanup()
{
    delete m_guard;
    m_guard = nullptr;
    m_main.reset();
    while (!m_windows.empty())
        m_windows.pop_back();
    m_session = {};
    m_folder.reset();
}

void GuiTestBase::openStore()
{
    m_session.store = m_folder->openStore();
}

MainWindow *GuiTestBase::startMainWindow(QDate today)
{
    m_main = std::make_unique<MainWindow>(MainWindowOptions{m_folder->path(), today});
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
    return m_main ? m_main->session() : m_session;
}

void GuiTestBase::checkModalDialog()
{
    QWidget *dialog = QApplication::activeModalWidget();
    if (!dialog || ExpectDialog::expected(dialog)) {
        m_unexpected = nullptr;
        return;
    }
    if (m_unexpected != dialog) {
        m_unexpected = dialog;
        m_unexpectedSince = QDeadlineTimer::current().deadline();
        return;
    }
    if (QDeadlineTimer::current().deadline() - m_unexpectedSince < UnexpectedDialogMs)
        return;
    // The failure names it; closing it lets the test run on to its end.
    QTest::qFail(qPrintable(describe(dialog)), __FILE__, __LINE__);
    m_unexpected = nullptr;
    if (auto *modal = qobject_cast<QDialog *>(dialog))
        modal->reject();
    else
        dialog->close();
}
