#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// A TCP proxy to a server's Unix socket that can lose one answer: once armed,
// the first request holding a given text is passed to the server, and when the
// server answers, the answer is dropped and the client's connection cut, as a
// network failing just after the server did the work. It runs on threads of
// its own, so a client blocked in a call on the test's thread is still served.
class ReplyDroppingProxy {
public:
    explicit ReplyDroppingProxy(const QString &unixSocket);
    ~ReplyDroppingProxy();
    ReplyDroppingProxy(const ReplyDroppingProxy &) = delete;
    ReplyDroppingProxy &operator=(const ReplyDroppingProxy &) = delete;

    // The TCP port on 127.0.0.1; 0 when it could not listen.
    quint16 port() const { return m_port; }
    void dropAnswerTo(const QByteArray &request);
    // How many answers it has dropped.
    int dropped() const { return m_dropped; }

private:
    void accepting();
    void serve(int client);

    QString m_unixSocket;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_dropped{0};
    std::mutex m_mutex;
    QByteArray m_trigger; // armed when not empty
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};
