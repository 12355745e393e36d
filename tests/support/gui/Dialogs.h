#pragma once

#include "widgets/MessageDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// A test announces a modal dialog it expects (the one with that object name,
// or any) while this lives; GuiTestBase fails the test on any other.
class ExpectDialog {
public:
    explicit ExpectDialog(QString name = QString()) : m_name(std::move(name)) { live().append(this); }
    ~ExpectDialog() { live().removeOne(this); }
    ExpectDialog(const ExpectDialog &) = delete;
    ExpectDialog &operator=(const ExpectDialog &) = delete;

    static bool expected(const QWidget *dialog)
    {
        for (const ExpectDialog *expect : live()) {
            if (expect->m_name.isEmpty() || expect->m_name == dialog->objectName())
                return true;
        }
        return false;
    }

private:
    static QList<ExpectDialog *> &live()
    {
        static QList<ExpectDialog *> expectations;
        return expectations;
    }
    QString m_name;
};

// Answers the next modal dialog (the next one with that object name, when one
// is given) once it is up, and expects it until then: action gets the dialog, and the text of its lblMSG
// is kept for the test to read.
class DialogAnswer {
public:
    explicit DialogAnswer(std::function<void(QWidget *)> action, const QString &name = QString())
        : m_state(std::make_shared<State>())
    {
        m_state->expect = std::make_unique<ExpectDialog>(name);
        auto timer = std::make_shared<QTimer>();
        timer->setInterval(10);
        std::weak_ptr<QTimer> weakTimer = timer;
        QObject::connect(timer.get(), &QTimer::timeout, [state = m_state, action, name, weakTimer] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog || (!name.isEmpty() && dialog->objectName() != name))
                return;
            if (auto t = weakTimer.lock())
                t->stop();
            state->seen = true;
            state->expect.reset();
            if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("lblMSG")))
                state->message = label->text();
            action(dialog);
        });
        timer->start();
        m_timer = timer;
    }
    ~DialogAnswer() { m_timer->stop(); }
    DialogAnswer(const DialogAnswer &) = delete;
    DialogAnswer &operator=(const DialogAnswer &) = delete;

    bool seen() const { return m_state->seen; }
    QString message() const { return m_state->message; }

private:
    struct State {
        bool seen = false;
        QString message;
        std::unique_ptr<ExpectDialog> expect;
    };
    std::shared_ptr<State> m_state;
    std::shared_ptr<QTimer> m_timer;
};

// Presses a named button of a dialog.
inline std::function<void(QWidget *)> press(const QString &buttonName)
{
    return [buttonName](QWidget *dialog) {
        if (auto *button = dialog->findChild<QAbstractButton *>(buttonName))
            button->click();
    };
}

// Chooses path in a file dialog: the whole path typed into its name box (the
// dialog need not have listed the folder yet, as selectFile would, on a busy
// machine), then accepted.
inline std::function<void(QWidget *)> choosePath(const QString &path)
{
    return [path](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files)
            return;
        if (auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
    };
}

// Answers the program's next message dialogs through the dialog's own seam,
// without showing them: each takes the next of answers, and
// messages() lists what they said, in order.
class MessageAnswers {
public:
    explicit MessageAnswers(const QList<MessageButton> &answers) { MessageDialog::setNextAnswers(answers); }
    ~MessageAnswers() { MessageDialog::setNextAnswers({}); }
    MessageAnswers(const MessageAnswers &) = delete;
    MessageAnswers &operator=(const MessageAnswers &) = delete;

    QStringList messages()
    {
        m_said += MessageDialog::takeShownMessages();
        return m_said;
    }

private:
    QStringList m_said;
};

// Answers the next message dialog with OK; message() is what it said.
class MessageAnswer : public MessageAnswers {
public:
    MessageAnswer() : MessageAnswers({MessageButton::OK}) {}
    QString message() { return messages().value(0); }
    bool seen() { return !messages().isEmpty(); }
};
