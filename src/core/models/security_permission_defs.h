#pragma once

// The fixed table of the back office's security permissions: four sections, each with three ordered
// groups of definitions. Its keys are the keys of the security levels (SecurityPermissions), a vocabulary
// apart from the back end's permission keys such as "view.invoice".
#include <QList>
#include <QString>
#include <QStringList>

namespace orvo {

struct SecurityPermissionDef {
  QString key;
  QString labelKey;
  bool flag = false;
};

struct SecuritySectionDef {
  QString name;
  QList<SecurityPermissionDef> group1;
  QList<SecurityPermissionDef> group2;
  QList<SecurityPermissionDef> group3;
};

class SecurityPermissionDefs {
public:
  SecurityPermissionDefs() = delete;

  // "general", "sales", "management", "stock", in that order.
  static const QList<SecuritySectionDef>& sections();
  // Every key: the sections in order, within each group 1, 2, then 3 (36 keys).
  static QStringList allKeys();
};

}  // namespace orvo
