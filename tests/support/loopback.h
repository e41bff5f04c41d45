#pragma once

// Listening sockets on 127.0.0.1 for the tests' own little servers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace testing_support {

struct LoopbackListener {
    int socket = -1;
    int port = 0; // 0 when the socket could not listen
};

// A TCP socket listening on a free port of 127.0.0.1 with room for `backlog` waiting connections.
inline LoopbackListener listen_on_loopback(int backlog)
{
    LoopbackListener listener;
    listener.socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener.socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0; // any free port
    if (::bind(listener.socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(listener.socket, backlog) == 0) {
        socklen_t length = sizeof address;
        ::getsockname(listener.socket, reinterpret_cast<sockaddr*>(&address), &length);
        listener.port = ntohs(address.sin_port);
    }
    return listener;
}

// The next connection to `listener`, waiting at most `wait_ms`; -1 when none came, so that a serving loop
// can look at its stop flag between waits.
inline int accept_within(int listener, int wait_ms)
{
    pollfd waiting{listener, POLLIN, 0};
    if (::poll(&waiting, 1, wait_ms) <= 0)
        return -1;
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

} // namespace testing_support
