#pragma once

// The connection dot of a catalogue page: a filled circle 8 across over the top end corner of the page's
// toolbar (4 from the top, 8 from the end edge), green while the device is online or while that is not
// known yet, grey while it is offline. It takes no pointer events, so the tool under it stays pressable.
#include <QColor>
#include <QWidget>

namespace orvo {

class ToolbarConnectionDot : public QWidget {
  Q_OBJECT

public:
  static constexpr int kSide = 8;
  static constexpr int kTop = 4;
  static constexpr int kEnd = 8;
  static constexpr QRgb kOnline = 0xFF2E7D32;
  static constexpr QRgb kOffline = 0xFFB5B5B5;

  // Lies over `toolbar` and follows its size and reading direction.
  explicit ToolbarConnectionDot(QWidget* toolbar);

  void setOnline(bool online);
  bool isOnline() const { return online_; }
  QColor colour() const { return QColor::fromRgba(online_ ? kOnline : kOffline); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void place();

  bool online_ = true;
};

}  // namespace orvo
