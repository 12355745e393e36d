/*
 * Polls every 100 ms, for as long as the guard lives, for an active modal widget that
 * ExpectDialog::expected does not accept. When the same widget stays up for UnexpectedDialogMs, it
 * fails the running test with the dialog's name, class, title and label texts, then rejects or
 * closes the dialog.
 */
#include "support/gui/ModalGuard.h"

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

ModalGuard::ModalGuard() : m_timer(new QTimer(this))
{
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &ModalGuard::check);
    m_timer->start();
}

ModalGuard::~ModalGuard() = default;

void ModalGuard::check()
{
    QWidget *dialog = QApplication::activeModalWidget();
    if (!dialog || ExpectDialog::expected(dialog)) {
        m_unexpected = nullptr;
        return;
    }
    // A different dialog restarts the clock. For example, if it is first seen at 0 ms, the ticks
    // before 3000 ms return and a later tick fails the test.
    if (m_unexpected != dialog) {
        m_unexpected = dialog;
        m_unexpectedSince = QDeadlineTimer::current().deadline();
        return;
    }
    if (QDeadlineTimer::current().deadline() - m_unexpectedSince < UnexpectedDialogMs)
        return;
    // The failure names it; closing it lets the test run on to its end.
    QTest::qFail(qPrintable(describe(dialog)), __FILE__, __LINE__);
    // If the dialog stays up after closing, it starts a fresh 3000 ms count instead of failing on
    // the next tick.
    m_unexpected = nullptr;
    if (auto *modal = qobject_cast<QDialog *>(dialog))
        modal->reject();
    else
        dialog->close();
}
