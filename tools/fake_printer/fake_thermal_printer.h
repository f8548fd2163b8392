#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <chrono>
#include <memory>
#include <vector>

class QTcpSocket;

namespace orvo::tools {

// A network thermal printer on 127.0.0.1 for tests and demos: it keeps every job it is sent, where a job
// is the bytes of one connection up to its close. Like a real printer it has a small input buffer, so a
// sender that writes more than the printer takes waits for it. It can answer promptly, late or never.
class FakeThermalPrinter : public QObject {
  Q_OBJECT

 public:
  enum class Answer {
    promptly,     // reads every connection as bytes arrive
    late,         // starts reading each connection only after the delay
    never,        // takes connections and never reads them
    unreachable,  // never takes a connection: attempts go unanswered, as to a switched-off printer
  };

  explicit FakeThermalPrinter(QObject* parent = nullptr);
  ~FakeThermalPrinter() override;

  // How connections made from now on are answered. `unreachable` counts only when set before start().
  void setAnswer(Answer answer, std::chrono::milliseconds delay = std::chrono::milliseconds{0});

  // Listens on 127.0.0.1 (0 picks a free port); answers the port, 0 on failure.
  quint16 start(quint16 port = 0);
  // Stops listening and drops every open connection; the jobs kept so far stay.
  void stop();
  quint16 port() const { return server_.serverPort(); }

  // The finished jobs, in the order their connections closed.
  const QList<QByteArray>& jobs() const { return jobs_; }
  void clearJobs() { jobs_.clear(); }
  // Connections taken and not closed yet.
  int openConnections() const { return static_cast<int>(connections_.size()); }

 Q_SIGNALS:
  // A connection closed; its bytes are jobs()[index].
  void jobReceived(int index);
  void connectionOpened();

 private:
  struct Connection;
  void takeConnections();
  void startReading(Connection* connection);
  void finish(Connection* connection);

  QTcpServer server_;
  Answer answer_ = Answer::promptly;
  std::chrono::milliseconds delay_{0};
  std::vector<std::unique_ptr<Connection>> connections_;
  std::unique_ptr<QTcpSocket> occupier_;  // fills the queue of an unreachable printer
  QList<QByteArray> jobs_;
};

}  // namespace orvo::tools
