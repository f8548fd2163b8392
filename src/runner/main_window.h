#pragma once

#include <QMainWindow>

namespace orvo::runner {

// The program's one window: 1280 by 720 at 10,10, titled with the product name.
class MainWindow : public QMainWindow {
  Q_OBJECT
public:
  explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace orvo::runner
