#pragma once

// The users and security section of the back office: the branch's users and roles in two tabs (each a
// ManagementTable), a toolbar that follows the two gates (manage users, manage roles) at every redraw, the
// user editor (role or direct keys), the role editor and the permission picker they share.
//
// Nothing is fetched for a closed gate: the users list only with the users gate, the roles and the
// catalogue with either gate (a user manager picks roles). The signed-in user's own row (by e-mail) can be
// neither edited nor revoked; the back end refuses such changes too. One revoke or delete runs at a time.
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/models/branch_permission.h"
#include "core/models/branch_role.h"
#include "core/models/branch_user.h"
#include "core/models/user_access.h"
#include "features/management/widgets/shared/deferred_toolbar_rebuild.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QVBoxLayout;

namespace orvo {

class BusySpinner;
class Consumer;
class ManagementEditorScaffold;
class ManagementSectionFrame;
class ManagementSplitToggle;
class ManagementTable;
class ManagementToolbarRow;
class ProviderContainer;

// The grouped check list of permission keys. Keys compare by their normalised form; a tick stores the
// catalogue's form and drops other spellings of the same key.
class PermissionPicker : public QWidget {
  Q_OBJECT

public:
  PermissionPicker(QList<BranchPermission> catalog, QStringList chosen, bool enabled, QWidget* parent = nullptr);
  // The groups in the order shown (headings as shown).
  QStringList groups() const { return groups_; }
  QCheckBox* box(const QString& key) const;
  // The chosen keys after setting `key` on or off.
  static QStringList toggled(const QStringList& chosen, const QString& key, bool on);

Q_SIGNALS:
  void changed(const QStringList& keys);

private:
  QStringList chosen_;
  QStringList groups_;
  QHash<QString, QCheckBox*> boxes_;
};

// Asks yes or no; tests answer through ManagementUsersSecurityView::setConfirm.
using UsersSecurityConfirm = std::function<bool(QWidget* parent, const QString& title, const QString& message,
                                                const QString& yes)>;

class BranchUserPanel : public QWidget {
  Q_OBJECT

public:
  BranchUserPanel(ProviderContainer& container, std::optional<BranchUser> user, QWidget* parent = nullptr);
  ~BranchUserPanel() override;

  bool roleMode() const { return roleMode_; }
  void setRoleMode(bool role);
  std::optional<QString> roleId() const { return roleId_; }
  void setRoleId(const QString& id);
  QStringList permissionKeys() const { return keys_; }
  void setPermissionKeys(QStringList keys);
  bool canSave() const;
  QLineEdit* emailField() const { return email_; }
  QLineEdit* nameField() const { return name_; }
  QLineEdit* passwordField() const { return password_; }
  QComboBox* roleBox() const { return roleBox_; }
  PermissionPicker* picker() const { return picker_; }
  // The ring shown in the picker's place while the user's full record loads (direct mode only).
  BusySpinner* loadingRing() const { return loadingRing_; }
  ManagementEditorScaffold* scaffold() const { return scaffold_; }
  QString lastError() const { return lastError_; }
  QString country() const { return country_; }
  QString language() const { return language_; }
  void save();

Q_SIGNALS:
  void saved();
  void closed();

private:
  void redraw();
  void ensureRoleSelected();

  ProviderContainer& container_;
  std::optional<BranchUser> user_;
  Consumer* consumer_;
  ManagementEditorScaffold* scaffold_ = nullptr;
  QLineEdit* email_;
  QLineEdit* name_ = nullptr;
  QLineEdit* phone_ = nullptr;
  QLineEdit* password_ = nullptr;
  QComboBox* countryBox_ = nullptr;
  QComboBox* localeBox_ = nullptr;
  QRadioButton* direct_;
  QRadioButton* role_;
  QComboBox* roleBox_;
  QWidget* pickerHost_;
  QVBoxLayout* pickerLayout_;
  QPointer<PermissionPicker> picker_;
  BusySpinner* loadingRing_ = nullptr;
  QString pickerShape_;
  bool roleMode_ = false;
  std::optional<QString> roleId_;
  QStringList keys_;
  QString country_ = QStringLiteral("SA");
  QString language_ = QStringLiteral("en");
  QList<BranchRole> roles_;
  QList<BranchPermission> catalog_;
  bool gate_ = false;
  bool saving_ = false;
  bool loading_ = false;
  QString lastError_;
};

class BranchRolePanel : public QWidget {
  Q_OBJECT

public:
  BranchRolePanel(ProviderContainer& container, std::optional<BranchRole> role, QWidget* parent = nullptr);

  bool editable() const;
  bool canSave() const;
  QLineEdit* nameField() const { return name_; }
  PermissionPicker* picker() const { return picker_; }
  QStringList permissionKeys() const { return keys_; }
  void setPermissionKeys(QStringList keys);
  // The ring shown in the picker's place while the role's full record loads.
  BusySpinner* loadingRing() const { return loadingRing_; }
  ManagementEditorScaffold* scaffold() const { return scaffold_; }
  QString lastError() const { return lastError_; }
  void save();

Q_SIGNALS:
  void saved();
  void closed();

private:
  void redraw();

  ProviderContainer& container_;
  std::optional<BranchRole> role_;
  Consumer* consumer_;
  ManagementEditorScaffold* scaffold_ = nullptr;
  QLineEdit* name_;
  QLabel* systemNote_;
  QWidget* pickerHost_;
  QVBoxLayout* pickerLayout_;
  QPointer<PermissionPicker> picker_;
  BusySpinner* loadingRing_ = nullptr;
  QString pickerShape_;
  QStringList keys_;
  QList<BranchPermission> catalog_;
  bool gate_ = false;
  bool saving_ = false;
  bool loading_ = false;
  QString lastError_;
};

class ManagementUsersSecurityView : public QWidget {
  Q_OBJECT

public:
  enum class Tab { users, roles };

  explicit ManagementUsersSecurityView(ProviderContainer& container, QWidget* parent = nullptr);

  void setConfirm(UsersSecurityConfirm confirm) { confirm_ = std::move(confirm); }
  Tab tab() const { return tab_; }
  void setTab(Tab tab);
  // The tabs offered now, in order.
  QList<Tab> offeredTabs() const;
  bool showsNoAccess() const;
  ManagementToolbarRow* toolbar() const { return toolbar_; }
  ManagementTable* usersTable() const { return usersTable_; }
  ManagementTable* rolesTable() const { return rolesTable_; }
  ManagementSectionFrame* frame() const { return frame_; }
  BranchUserPanel* userEditor() const { return userEditor_; }
  BranchRolePanel* roleEditor() const { return roleEditor_; }
  QWidget* tabBar() const { return tabBar_; }
  QString lastError() const { return lastError_; }
  void selectUser(const QString& id);
  void selectRole(const QString& id);
  void setShowInactive(bool show);

  void refreshCurrentTab();
  void openNew();
  void openEdit();
  void removeSelected();

private:
  void redraw();
  void rebuildTabBar();
  void rebuildToolbar();
  DeferredToolbarRebuild toolbarRebuild_{this, [this] { rebuildToolbar(); }};
  void subscribe();
  void bootstrap();
  std::optional<BranchUser> findUser(const QString& id) const;
  std::optional<BranchRole> findRole(const QString& id) const;
  bool isOwnRow(const BranchUser& user) const;
  void closeEditors();
  void fail(const std::exception_ptr& failure);

  ProviderContainer& container_;
  Consumer* consumer_;
  Consumer* lists_ = nullptr;
  QVBoxLayout* layout_;
  QWidget* tabBar_;
  ManagementSectionFrame* frame_;
  ManagementToolbarRow* toolbar_;
  QWidget* toggleRow_;
  ManagementSplitToggle* showInactiveToggle_;
  QLabel* noAccess_;
  ManagementTable* usersTable_;
  ManagementTable* rolesTable_;
  QStackedWidget* tables_;
  QPointer<BranchUserPanel> userEditor_;
  QPointer<BranchRolePanel> roleEditor_;
  UsersSecurityConfirm confirm_;

  Tab tab_ = Tab::users;
  bool showInactive_ = true;
  QString selectedUser_;
  QString selectedRole_;
  bool refreshing_ = false;
  bool removing_ = false;
  bool usersGate_ = false;
  bool rolesGate_ = false;
  bool usersSubscribed_ = false;
  bool rolesSubscribed_ = false;
  bool bootstrapped_ = false;
  bool usersLoading_ = false;
  bool rolesLoading_ = false;
  QString ownEmail_;
  QList<BranchUser> users_;
  QList<BranchRole> roles_;
  QString lastError_;
};

}  // namespace orvo
