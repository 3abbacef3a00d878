#pragma once

// A relay on a loopback port in front of the Firebird server. A database location of the form
// "127.0.0.1/<port>:<path>" reaches the server through it, so a test sees each connection the
// program opens and closes, in order with what the test notes itself, and can turn connections
// away to make a connect fail.

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Things that happened, in the order they happened, noted from any thread.
class EventLog {
public:
    void add(const QString& entry);
    QStringList entries() const;
    void clear();

private:
    mutable std::mutex mutex_;
    QStringList entries_;
};

class ServerProxy {
public:
    // Notes "connect <n>" when the client opens its n-th connection and "close <n>" when the
    // client ends it; "refuse <n>" when it turned that connection away.
    ServerProxy(EventLog& log, std::uint16_t serverPort);
    ~ServerProxy();
    ServerProxy(const ServerProxy&) = delete;
    ServerProxy& operator=(const ServerProxy&) = delete;

    // The beginning of a location that goes through the relay: "127.0.0.1/<port>:".
    QString host() const;

    // Closes the next connections at once instead of relaying them.
    void refuse(int connections) { refusals_ = connections; }

private:
    struct Relay {
        int client;
        int number;
        std::atomic<bool> ended{false}; // the relay has stopped and noted what it saw
        std::thread thread;
    };

    void acceptLoop();
    void relay(Relay& relay);
    void awaitClosesAlreadyMade();

    EventLog& log_;
    std::uint16_t serverPort_;
    int listener_ = -1;
    int wake_[2] = {-1, -1}; // written to on destruction: every thread stops
    std::uint16_t port_ = 0;
    std::atomic<int> refusals_{0};
    std::thread acceptor_;
    std::vector<std::unique_ptr<Relay>> relays_; // touched by the acceptor thread only
};
