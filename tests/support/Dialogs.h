#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Answers the next modal dialog once it is up: action gets the dialog, and the
// text of its lblMSG is kept for the test to read.
class DialogAnswer {
public:
    explicit DialogAnswer(std::function<void(QWidget *)> action)
    {
        auto timer = std::make_shared<QTimer>();
        timer->setInterval(10);
        QObject::connect(timer.get(), &QTimer::timeout, [this, action, timer] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            timer->stop();
            m_seen = true;
            if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("lblMSG")))
                m_message = label->text();
            action(dialog);
        });
        timer->start();
        m_timer = timer;
    }
    ~DialogAnswer()
    {
        if (m_timer)
            m_timer->stop();
    }

    bool seen() const { return m_seen; }
    QString message() const { return m_message; }

private:
    std::shared_ptr<QTimer> m_timer;
    bool m_seen = false;
    QString m_message;
};

// Presses a named button of a dialog.
inline std::function<void(QWidget *)> press(const char *buttonName)
{
    return [buttonName](QWidget *dialog) {
        if (auto *button = dialog->findChild<QAbstractButton *>(QString::fromLatin1(buttonName)))
            button->click();
    };
}
