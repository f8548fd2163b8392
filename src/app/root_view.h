#pragma once

#include <QWidget>

#include "app/orvo_app_export.h"

namespace orvo::app {

// The root of every screen. Until the start-up gate exists it shows the product name and the
// back end it talks to.
class ORVO_APP_EXPORT RootView : public QWidget {
  Q_OBJECT
public:
  explicit RootView(QWidget* parent = nullptr);
};

}  // namespace orvo::app
