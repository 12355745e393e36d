#pragma once

#include "widgets/frm42MSG.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Answers the next modal dialog (the next one with that object name, when one
// is given) once it is up: action gets the dialog, and the text of its lblMSG
// is kept for the test to read.
class DialogAnswer {
public:
    explicit DialogAnswer(std::function<void(QWidget *)> action, const QString &name = QString())
        : m_state(std::make_shared<State>())
    {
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
// without showing them: each takes the next of answers (1 OK, 2 Cancel), and
// messages() lists what they said, in order.
class MessageAnswers {
public:
    explicit MessageAnswers(const QList<int> &answers) { frm42MSG::setNextAnswers(answers); }
    ~MessageAnswers() { frm42MSG::setNextAnswers({}); }
    MessageAnswers(const MessageAnswers &) = delete;
    MessageAnswers &operator=(const MessageAnswers &) = delete;

    QStringList messages()
    {
        m_said += frm42MSG::takeShownMessages();
        return m_said;
    }

private:
    QStringList m_said;
};

// Answers the next message dialog with OK; message() is what it said.
class MessageAnswer : public MessageAnswers {
public:
    MessageAnswer() : MessageAnswers({frm42MSG::AnswerOK}) {}
    QString message() { return messages().value(0); }
    bool seen() { return !messages().isEmpty(); }
};
