#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QTimer;

// Fails the running test at once, naming the dialog, when a modal dialog comes
// up that the test did not announce (DialogAnswer, ExpectDialog) and stays
// up, instead of letting the test hang until the time limit; then closes it
// so the test runs on to its end. It watches for as long as it lives: a test
// class keeps one per test (GuiTestBase) or one for all its tests.
class ModalGuard : public QObject {
    Q_OBJECT
public:
    // How long a modal dialog nobody announced may stay up.
    static constexpr int UnexpectedDialogMs = 3000;

    ModalGuard();
    ~ModalGuard() override;

private:
    void check();

    QTimer *m_timer;
    QPointer<QWidget> m_unexpected;
    qint64 m_unexpectedSince = 0;
};
