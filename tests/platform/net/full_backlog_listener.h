#pragma once

#include <QtGlobal>

#include <vector>

namespace orvo::net::test {

// A socket listening on 127.0.0.1 with a backlog of zero that never accepts, filled with
// connections of its own until a further attempt hangs: a new connection to its port stays in
// "connecting" (the kernel drops its handshake), which is how an unreachable server looks.
class FullBacklogListener {
public:
  FullBacklogListener();
  ~FullBacklogListener();
  FullBacklogListener(const FullBacklogListener&) = delete;
  FullBacklogListener& operator=(const FullBacklogListener&) = delete;

  quint16 port() const { return port_; }
  // A connection attempt to the port was seen to hang.
  bool isFull() const { return full_; }

private:
  int listener_ = -1;
  quint16 port_ = 0;
  bool full_ = false;
  std::vector<int> fillers_;
};

}  // namespace orvo::net::test
