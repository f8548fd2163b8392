#pragma once

// A port on 127.0.0.1 that nothing listens on, so a connection there is refused at once. The port stays
// bound (never listening) until the test program ends: a port only free for a moment could be taken by
// another program on a busy machine (another test's server asking for any port) and answer in its place.
#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

namespace orvo::test {

inline quint16 closedPort() {
  // Kept open on purpose: the socket holds the port for the rest of the run.
  const int held = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (held < 0 || ::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ADD_FAILURE() << "no port to hold";
    return 0;
  }
  return ntohs(address.sin_port);
}

}  // namespace orvo::test
