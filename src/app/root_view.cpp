#include "app/root_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/config/deployment_config.h"

namespace orvo::app {

RootView::RootView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("rootView"));
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("OrvoPos"), this);
  title->setObjectName(QStringLiteral("productName"));
  title->setAlignment(Qt::AlignCenter);
  QFont font = title->font();
  font.setPointSize(28);
  font.setBold(true);
  title->setFont(font);
  auto* origin = new QLabel(DeploymentConfig::originForHost(DeploymentConfig::current().wwwHost), this);
  origin->setObjectName(QStringLiteral("apiOrigin"));
  origin->setAlignment(Qt::AlignCenter);
  layout->addStretch();
  layout->addWidget(title);
  layout->addWidget(origin);
  layout->addStretch();
}

}  // namespace orvo::app
