#pragma once

// What the head of both selling menus shows: a greeting with the user's name, the branch, and the company
// when it is not the branch's name. The tenant's chosen branch and company come first, the signed-in
// user's own second; names are trimmed.
#include <QString>

class QLabel;

namespace orvo {

class ProviderContainer;

struct PosMenuHeader {
  QString userName;
  QString branchName;   // empty while none is known
  QString companyName;  // empty while none is known

  static PosMenuHeader read(ProviderContainer& container);

  // Fills the three labels of a menu's head; a label without a name hides.
  void showIn(QLabel* title, QLabel* branch, QLabel* company) const;
};

}  // namespace orvo
