#pragma once

// PosScreen: the selling screen, shown once the workspace is ready. It hands over to the layout saved in
// the settings record; the layouts come with the selling screens, so this first form is an empty page.
#include <QWidget>

namespace orvo {

class ProviderContainer;

class PosScreen : public QWidget {
public:
  explicit PosScreen(ProviderContainer&, QWidget* parent = nullptr) : QWidget(parent) {
    setObjectName(QStringLiteral("posScreen"));
  }
};

}  // namespace orvo
