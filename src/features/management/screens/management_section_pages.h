#pragma once

// The page a shell shows for a section id. Sections whose pages are not built yet show the coming-soon
// text.
#include <QString>
#include <QWidget>

class QLabel;

namespace orvo {

class ProviderContainer;

struct ManagementPageArgs {
  ProviderContainer* container = nullptr;
  bool modern = false;
  bool openNewProduct = false;   // handed to the products page
  bool openNewCustomer = false;  // handed to the customers page
};

// A new page for the section (the shell builds it anew on every switch).
QWidget* buildManagementSectionPage(const QString& sectionId, const ManagementPageArgs& args, QWidget* parent);

// The centred coming-soon text: muted in the modern look, grey 16 on white in the classic look.
class ManagementComingSoon : public QWidget {
  Q_OBJECT

public:
  ManagementComingSoon(bool modern, QWidget* parent = nullptr);
  QString text() const;

private:
  QLabel* label_;
};

}  // namespace orvo
