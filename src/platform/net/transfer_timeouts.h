#pragma once

#include <chrono>
#include <optional>

namespace orvo::net {

// The limits of one HTTP exchange. An absent value means "no limit" in client options and "use the
// client's value" in a request's overrides.
//  - connect: the connection (TCP and TLS) must be established within this time;
//  - send:    the request body must be fully sent within this time once the connection stands;
//  - receive: after the request is sent, the server must not stay silent for longer than this
//             (every received chunk starts the wait again);
//  - total:   the whole exchange, redirects included, must end within this time however steadily the
//             server sends (a server trickling a byte at a time is cut off here).
struct TransferTimeouts {
  std::optional<std::chrono::milliseconds> connect;
  std::optional<std::chrono::milliseconds> send;
  std::optional<std::chrono::milliseconds> receive;
  std::optional<std::chrono::milliseconds> total;

  // Each limit of `overrides` that is set replaces the one here.
  TransferTimeouts overriddenBy(const TransferTimeouts& overrides) const {
    return {overrides.connect ? overrides.connect : connect, overrides.send ? overrides.send : send,
            overrides.receive ? overrides.receive : receive, overrides.total ? overrides.total : total};
  }

  bool operator==(const TransferTimeouts&) const = default;
};

}  // namespace orvo::net
