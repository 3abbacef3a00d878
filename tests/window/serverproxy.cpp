/*
 * A loopback TCP relay that sits between a test's client and the server and notes, in a shared
 * EventLog, when each client connection opens, is refused or closes. The constructor binds a
 * listener to a port the kernel picks and starts an acceptor thread. Each accepted connection gets
 * its own Relay record and thread, which connects to the server port and copies bytes both ways. A
 * pipe is the shared stop signal: the destructor writes one byte to it and joins the acceptor
 * before the relay threads, since only the acceptor adds to relays_.
 */
#include "serverproxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::perror(what);
    std::abort();
}

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Writes all of [data, data + size) to fd; false when the peer is gone.
bool writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL keeps a send to a closed peer from raising SIGPIPE; the send fails instead,
        // and the loop returns false.
        const ssize_t written = send(fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

void EventLog::add(const QString& entry)
{
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.append(entry);
}

QStringList EventLog::entries() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

void EventLog::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

ServerProxy::ServerProxy(EventLog& log, std::uint16_t serverPort)
    : log_(log), serverPort_(serverPort)
{
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel choose a free port; getsockname reads the chosen one back into
    // address.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0
        || listen(listener_, 8) != 0
        || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        fail("relay listener");
    port_ = ntohs(address.sin_port);
    if (pipe(wake_) != 0)
        fail("relay pipe");
    acceptor_ = std::thread(&ServerProxy::acceptLoop, this);
}

ServerProxy::~ServerProxy()
{
    // The byte is never read, so the pipe stays readable and every poll on wake_[0] keeps seeing
    // it, which stops the acceptor and each relay thread.
    if (write(wake_[1], "x", 1) != 1)
        fail("relay wake");
    acceptor_.join();
    for (const auto& relay : relays_)
        relay->thread.join();
    close(listener_);
    close(wake_[0]);
    close(wake_[1]);
}

QString ServerProxy::host() const
{
    return QStringLiteral("127.0.0.1/%1:").arg(port_);
}

void ServerProxy::acceptLoop()
{
    // Refused connections take a number too, so "refuse n" and "connect n" count the same
    // connections.
    for (int number = 1;; ++number) {
        pollfd fds[] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 || fds[1].revents)
            return;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            fail("relay accept");
        // Lets relays whose client already hung up log their "close" before this connection logs
        // its "connect".
        awaitClosesAlreadyMade();
        log_.add(QStringLiteral("connect %1").arg(number));
        // refusals_ is atomic because refuse() runs on the test's thread while this loop runs.
        if (refusals_ > 0) {
            --refusals_;
            log_.add(QStringLiteral("refuse %1").arg(number));
            close(client);
            continue;
        }
        // The unique_ptr keeps each Relay at a fixed address while the vector grows, because its
        // thread holds a reference to it.
        auto& relay = *relays_.emplace_back(std::make_unique<Relay>());
        relay.client = client;
        relay.number = number;
        relay.thread = std::thread(&ServerProxy::relay, this, std::ref(relay));
    }
}

// A client that hung up before it opened a new connection must be noted in that order, although
// the relay's thread may not have seen the hang-up yet.
void ServerProxy::awaitClosesAlreadyMade()
{
    for (const auto& relay : relays_) {
        // A zero timeout checks, without waiting, whether the client has already shut down its
        // side.
        pollfd fd = {relay->client, POLLRDHUP, 0};
        if (relay->ended || poll(&fd, 1, 0) <= 0)
            continue;
        // Waits up to five seconds, in 1 ms steps, for that relay's thread to finish; after that
        // it goes on regardless.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!relay->ended && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ServerProxy::relay(Relay& relay)
{
    const int client = relay.client;
    const int number = relay.number;
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(serverPort_);
    if (server < 0 || connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        fail("relay connect to the server");
    for (;;) {
        pollfd fds[] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // A poll error or the wake pipe ends the relay without logging "close".
        if (poll(fds, 3, -1) < 0 || fds[2].revents)
            break;
        char buffer[16384];
        if (fds[0].revents) {
            const ssize_t got = recv(client, buffer, sizeof buffer, 0);
            // Only the client's hang-up or error logs "close"; when the server ends the
            // connection, the loop stops without a log entry.
            if (got <= 0) {
                log_.add(QStringLiteral("close %1").arg(number));
                break;
            }
            if (!writeAll(server, buffer, got))
                break;
        }
        if (fds[1].revents) {
            const ssize_t got = recv(server, buffer, sizeof buffer, 0);
            if (got <= 0 || !writeAll(client, buffer, got))
                break;
        }
    }
    // Set after any "close" entry is logged, so a waiting acceptor sees that entry already in the
    // log.
    relay.ended = true;
    close(server);
    close(client);
}
