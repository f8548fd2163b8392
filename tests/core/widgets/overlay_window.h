#pragma once

// A shown window whose content is one big button, with the overlay host laid over it.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>

#include "platform/ui/overlay_host.h"
#include "support/widget_probe.h"

namespace orvo::test {

class OverlayWindow {
public:
  explicit OverlayWindow(QSize size = {800, 600}, Qt::LayoutDirection direction = Qt::LeftToRight)
      : window_(std::make_unique<QWidget>()) {
    window_->setLayoutDirection(direction);
    window_->resize(size);
    content_ = new QPushButton(QStringLiteral("content"), window_.get());
    content_->setObjectName(QStringLiteral("content"));
    content_->setGeometry(QRect(QPoint(0, 0), size));
    host_ = new OverlayHost(window_.get());
    window_->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get())) << "the test window was never shown";
  }

  QWidget* window() const { return window_.get(); }
  QPushButton* content() const { return content_; }
  OverlayHost* host() const { return host_; }
  // Runs posted events, deferred deletes included.
  static void settle() { settleEvents(); }

private:
  std::unique_ptr<QWidget> window_;
  QPushButton* content_ = nullptr;
  OverlayHost* host_ = nullptr;
};

}  // namespace orvo::test
