/*
 * Provides a loopback port on which a new connection attempt stays pending, by listening without
 * accepting and using up the queue with its own sockets. The constructor does all the work and
 * returns early when a step fails, so isFull() has to be checked before the port is relied on. The
 * sockets stay open until the destructor closes them.
 */
#include "full_backlog_listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvo::net::test {

namespace {

sockaddr_in loopback(quint16 port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

FullBacklogListener::FullBacklogListener() {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0) return;
  // Port 0 lets the kernel choose a free one; getsockname() below reads back which.
  sockaddr_in address = loopback(0);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return;
  if (::listen(listener_, 0) != 0) return;
  socklen_t length = sizeof(address);
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);

  // Connect until one attempt does not complete: from then on the queue is full.
  for (int i = 0; i < 16 && !full_; ++i) {
    // Non-blocking, so the attempt that hangs returns EINPROGRESS instead of blocking the
    // constructor.
    const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (filler < 0) return;
    fillers_.push_back(filler);
    sockaddr_in target = loopback(port_);
    if (::connect(filler, reinterpret_cast<sockaddr*>(&target), sizeof(target)) == 0) continue;
    if (errno != EINPROGRESS) return;
    pollfd waiting{filler, POLLOUT, 0};
    // Zero means 100 ms passed without a result. A connection that completes makes poll() return
    // 1, and the loop tries another.
    if (::poll(&waiting, 1, 100) == 0) full_ = true;
  }
}

FullBacklogListener::~FullBacklogListener() {
  for (int filler : fillers_) ::close(filler);
  if (listener_ >= 0) ::close(listener_);
}

}  // namespace orvo::net::test
