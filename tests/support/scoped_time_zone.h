#pragma once

// Sets the process's local time zone (the TZ variable) for the lifetime of this object, then puts back
// what was there before.
#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace orvo::test {

class ScopedTimeZone {
public:
  explicit ScopedTimeZone(const char* zone) : previous_(qgetenv("TZ")), hadZone_(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~ScopedTimeZone() {
    if (hadZone_) {
      qputenv("TZ", previous_);
    } else {
      qunsetenv("TZ");
    }
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
  QByteArray previous_;
  bool hadZone_;
};

}  // namespace orvo::test
