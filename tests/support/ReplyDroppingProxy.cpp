/*
 * Passes TCP connections on the loopback address through to a Unix socket, with one thread for
 * each client, and drops one server answer when armed. The constructor binds a port the kernel
 * picks and starts accepting() on a thread. accepting() starts a serve() thread for each
 * connection it accepts, and serve() opens its own connection to the Unix socket and copies bytes
 * both ways. dropAnswerTo() sets m_trigger under m_mutex. The first client read that holds the
 * trigger disarms it and marks that connection to be cut at the server's next reply. Every loop
 * wakes at least once per TickMs, so the destructor's m_stop ends all threads before they are
 * joined.
 */
#include "support/ReplyDroppingProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

// The poll timeout, and so the longest a thread takes to notice m_stop.
constexpr int TickMs = 50;

// send may write only part of the buffer, so it loops on the rest. MSG_NOSIGNAL turns a closed
// peer into an error instead of a SIGPIPE that would end the test program.
bool sendAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= sent;
    }
    return true;
}

} // namespace

ReplyDroppingProxy::ReplyDroppingProxy(const QString &unixSocket) : m_unixSocket(unixSocket)
{
    // The zeroed address has port 0, so the kernel picks a free port and getsockname reads it
    // back. When any step fails, m_port stays 0 and no thread starts.
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { accepting(); });
}

ReplyDroppingProxy::~ReplyDroppingProxy()
{
    // The acceptor is joined before the client threads, because it is the one that appends to
    // m_threads.
    m_stop = true;
    if (m_acceptor.joinable())
        m_acceptor.join();
    for (std::thread &thread : m_threads)
        thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

void ReplyDroppingProxy::dropAnswerTo(const QByteArray &request)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Any earlier trigger that has not fired is replaced.
    m_trigger = request;
}

void ReplyDroppingProxy::accepting()
{
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, TickMs) <= 0)
            continue;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
            m_threads.emplace_back([this, client] { serve(client); });
    }
}

void ReplyDroppingProxy::serve(int client)
{
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = m_unixSocket.toLocal8Bit();
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    // When the server cannot be reached, the client's connection is closed at once.
    if (server < 0 || ::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(client);
        if (server >= 0)
            ::close(server);
        return;
    }
    // Set only on the connection that carried the trigger; the others pass answers through as
    // before.
    bool cutting = false;
    char buffer[65536];
    while (!m_stop) {
        pollfd both[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(both, 2, TickMs) <= 0)
            continue;
        if (both[0].revents) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0 || !sendAll(server, buffer, got))
                break;
            const std::lock_guard<std::mutex> lock(m_mutex);
            // The trigger is searched for within one read. Clearing it under the lock means only
            // the first matching request on any connection is cut.
            if (!m_trigger.isEmpty() && QByteArray::fromRawData(buffer, got).contains(m_trigger)) {
                m_trigger.clear();
                cutting = true;
            }
        }
        if (both[1].revents) {
            const ssize_t got = ::recv(server, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            // The reply is read but never forwarded, and leaving the loop closes both sockets.
            if (cutting) {
                // The server has answered, so it has done the work: the
                // client never hears of it.
                ++m_dropped;
                break;
            }
            if (!sendAll(client, buffer, got))
                break;
        }
    }
    ::close(client);
    ::close(server);
}
