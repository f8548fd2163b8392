/*
 * Sets up a plain main window with a fixed name, title and starting geometry.
 */
#include "runner/main_window.h"

namespace orvo::runner {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(QStringLiteral("OrvoPos"));
  setGeometry(10, 10, 1280, 720);
}

}  // namespace orvo::runner
