#pragma once

#include "storage/DataFile.h"

#include <QString>

#include <atomic>
#include <memory>

class QObject;
class QTimer;

// The data file of a program folder while another program holds it (a long
// import writing it): the desk does not wait with a dead window. Until the
// file opens, the codes are the defaults, every other read and write fails
// with the reason, and unreachable() says the desk is waiting; it tries again
// by itself and, once the file opens, tells its listener that everything
// changed and from then on is the file.
class WaitingFile final : public DataStore {
public:
    // What the windows show while the desk waits.
    static const QString WaitingMessage;

    explicit WaitingFile(const QString &programFolder);
    ~WaitingFile() override;

    CodeStore &codes() override;
    RegisterStore &registers() override;
    PhoneBookStore &phoneBook() override;
    quint64 othersChanges() override;
    StoreRights rights() override;
    QString unreachable() override;
    void setChangeListener(std::function<void(int changes)> listener) override;

    bool opened() const { return m_file != nullptr; }

private:
    void tryAgain();

    class NotYet;
    QString m_programFolder;
    std::unique_ptr<NotYet> m_notYet;
    std::unique_ptr<DataFile> m_owned;
    std::atomic<DataFile *> m_file{nullptr}; // set once, when the file opens
    std::unique_ptr<QObject> m_context;
    QTimer *m_retry = nullptr;
    std::function<void(int)> m_listener;
    bool m_warned = false;
};
