/*
 * Draws the staff access screen: a users tab and a roles tab over one shared frame, with an editor
 * panel for each kind of record. Data comes in through provider watches that copy state into plain
 * fields and then call redraw, which rebuilds what is shown from those fields. User actions change
 * a field, or send a request through a notifier in a coroutine, and redraw again. Access gates
 * decide which lists are watched and which tabs and tools are offered, and the action methods test
 * the gates again before they act. Because requests can outlast a widget, the coroutines hold it
 * by QPointer and test it after waiting.
 */
#include "features/management/widgets/admin/users_security_section.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "core/auth/permission_keys_parser.h"
#include "core/layout/app_adaptive.h"
#include "core/localization/labels.h"
#include "core/models/api_exception.h"
#include "core/models/country_dial_code.h"
#include "core/services/authorization_api.h"
#include "core/utils/api_json.h"
#include "core/widgets/pos_notifications.h"
#include "features/auth/providers/auth_provider.h"
#include "features/auth/providers/tenant_provider.h"
#include "features/auth/providers/user_access_provider.h"
#include "features/management/providers/mgmt_users_roles_provider.h"
#include "features/management/widgets/admin/management_section_frame.h"
#include "features/management/widgets/products/product_group_split.h"
#include "features/management/widgets/shared/management_editor.h"
#include "features/management/widgets/shared/management_modern_scope.h"
#include "features/management/widgets/shared/management_question.h"
#include "features/management/widgets/shared/management_table.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/busy_spinner.h"

namespace orvo {
namespace {

// Like usersSecurityLabel but with values for the text's placeholders: key "auth_role_named" is
// looked up as "management.users_security.auth_role_named".
QString usersSecurityLabelWith(const QString& key, const QVariantMap& args) {
  return orvo::tr(QStringLiteral("management.users_security.") + key, args);
}

// Text of the authorization column. Direct mode shows how many keys the user holds, so three keys
// give the count "3". Role mode shows the trimmed role name, and a missing or blank name falls
// back to the general role text.
QString usersAuthLabel(const BranchUserAuthorization& a) {
  if (a.mode == BranchUserAuthMode::direct) {
    return usersSecurityLabelWith(QStringLiteral("auth_direct_count"), {{"count", QString::number(a.permissionKeys.size())}});
  }
  const QString role = a.roleName.value_or(QString()).trimmed();
  if (!role.isEmpty()) return usersSecurityLabelWith(QStringLiteral("auth_role_named"), {{"role", role}});
  return usersSecurityLabel(QStringLiteral("auth_role"));
}

// What a picker is drawn from; the picker is built again only when it changes.
QString pickerShape(const QList<BranchPermission>& catalog, const QStringList& keys, bool enabled, bool loading) {
  // Joins the inputs into one comparable string: a catalogue of a and b with a chosen, enabled and
  // not loading, gives "2|a|1|0|a|b". The order of the chosen keys counts, so the same keys in
  // another order make a new shape.
  QStringList parts{QString::number(catalog.size()), keys.join(u','), enabled ? "1" : "0", loading ? "1" : "0"};
  for (const BranchPermission& p : catalog) parts << p.key;
  return parts.join(u'|');
}

// Takes the pointer by reference and nulls it, so the caller can build a successor at once. The
// old picker is hidden first because deleteLater leaves it alive until the event loop runs, and it
// would otherwise show beside the new one.
void dropPicker(QPointer<PermissionPicker>& picker) {
  if (!picker) return;
  picker->hide();
  picker->deleteLater();
  picker = nullptr;
}

// The centred ring an editor shows in its permission picker's place while its record loads.
BusySpinner* managementLoadingRing(QWidget* parent) {
  // Starts hidden; the panels' redraw shows it while loading_ is set. Both editors share the
  // object name, so look it up within one panel.
  auto* ring = new BusySpinner(28, QColor::fromRgba(0xFF00A1E4), 3.0, parent);
  ring->setObjectName(QStringLiteral("permissionsLoading"));
  ring->setVisible(false);
  return ring;
}

// Made without a parent; the layout it is added to gives it one.
QLabel* usersHeading(const QString& text) {
  auto* label = new QLabel(text);
  label->setStyleSheet(QStringLiteral("color:#333333;font-weight:600"));
  return label;
}

}  // namespace

// ---- permission picker ----------------------------------------------------------------------------

QStringList PermissionPicker::toggled(const QStringList& chosen, const QString& key, bool on) {
  // Keys are compared in normalized form, so another spelling of the same permission counts as the
  // same key. Removing before adding keeps a key from being listed twice: {a, b} with a switched
  // on becomes {b, a}, and with a switched off {b}. A key that can't be normalized removes
  // nothing.
  const std::optional<QString> n = PermissionKeysParser::normalize(key);
  QStringList next;
  for (const QString& k : chosen) {
    if (!n || PermissionKeysParser::normalize(k) != n) next << k;
  }
  if (on) next << key;
  return next;
}

// Lays out one check box per catalogue entry under its group heading. The picker doesn't update
// chosen_ when a box changes: it reports the resulting list through changed, and the owner builds
// a new picker from that list.
PermissionPicker::PermissionPicker(QList<BranchPermission> catalog, QStringList chosen, bool enabled, QWidget* parent)
    : QWidget(parent), chosen_(std::move(chosen)) {
  setObjectName(QStringLiteral("permissionPicker"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // With no catalogue there is just the notice, so groups_ and boxes_ stay empty and box() finds
  // nothing.
  if (catalog.isEmpty()) {
    auto* empty = new QLabel(usersSecurityLabel(QStringLiteral("no_permissions_catalog")), this);
    empty->setStyleSheet(QStringLiteral("color:#777777"));
    outer->addWidget(empty);
    return;
  }
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* list = new QWidget;
  auto* layout = new QVBoxLayout(list);
  layout->setContentsMargins(0, 0, 0, 0);
  std::map<QString, QList<BranchPermission>> grouped;  // QString orders by UTF-16 code units
  // Entries with a missing or blank group are gathered under this translated name. It is sorted
  // among the other groups like any name, not put last.
  const QString other = usersSecurityLabel(QStringLiteral("permissions_group_other"));
  for (const BranchPermission& p : catalog) {
    const QString group = p.group.value_or(QString()).trimmed();
    grouped[group.isEmpty() ? other : group] << p;
  }
  // Groups come out in the map's order, while the permissions inside a group keep the order of the
  // catalogue.
  for (const auto& [group, permissions] : grouped) {
    groups_ << group;
    auto* heading = new QLabel(group, list);
    heading->setStyleSheet(QStringLiteral("color:#777777;font-size:11px;font-weight:600"));
    layout->addWidget(heading);
    for (const BranchPermission& p : permissions) {
      const QString label = p.label.value_or(QString());
      // The box shows the label with the key on a second line. When the label is empty or equal to
      // the key, the key stands alone, so it isn't printed twice.
      QString text = label.isEmpty() ? p.key : label;
      if (!label.isEmpty() && label != p.key) text += QStringLiteral("\n") + p.key;
      auto* box = new QCheckBox(text, list);
      box->setObjectName(QStringLiteral("perm_") + p.key);
      // Set before the signal is connected, so ticking the boxes for the first time doesn't report
      // a change.
      box->setChecked(PermissionKeysParser::setContains(chosen_, p.key));
      box->setEnabled(enabled);
      // Copied for the lambda, because p refers into a map that ends with this constructor.
      const QString key = p.key;
      // The list is worked out from chosen_ as it was handed in, so two changes on one picker
      // would both start from the same list. The owner's rebuild after a change is what brings
      // chosen_ up to date.
      connect(box, &QCheckBox::toggled, this, [this, key](bool on) { Q_EMIT changed(toggled(chosen_, key, on)); });
      boxes_[p.key] = box;
      layout->addWidget(box);
    }
  }
  layout->addStretch(1);
  scroll->setWidget(list);
  outer->addWidget(scroll);
}

// Gives null for a key that isn't in the catalogue.
QCheckBox* PermissionPicker::box(const QString& key) const { return boxes_.value(key); }

// ---- user editor ----------------------------------------------------------------------------------

BranchUserPanel::BranchUserPanel(ProviderContainer& container, std::optional<BranchUser> user, QWidget* parent)
    : QWidget(parent), container_(container), user_(std::move(user)) {
  // The form is filled before the scaffold exists. Text signals raised meanwhile reach redraw,
  // which returns while scaffold_ is null, so widgets created further down aren't touched too
  // early.
  auto* form = new QWidget;
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ManagementEditorFieldLabel(usersSecurityLabel(QStringLiteral("col_email")), false));
  email_ = new QLineEdit(form);
  email_->setObjectName(QStringLiteral("email"));
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  applyManagementEditorDecoration(email_);
  layout->addWidget(email_);
  // These fields exist just for a new user. In an edit panel their pointers aren't set here, so
  // code that uses them has to test user_ or the box first, as save and redraw do.
  if (!user_) {
    // Adds a label and a line edit and returns the edit. Typing triggers redraw, which works out
    // again whether Save is enabled.
    const auto addLine = [&](const char* key, const char* name) {
      layout->addSpacing(6);
      layout->addWidget(new ManagementEditorFieldLabel(usersSecurityLabel(QString::fromLatin1(key)), false));
      auto* field = new QLineEdit(form);
      field->setObjectName(QString::fromLatin1(name));
      applyManagementEditorDecoration(field);
      layout->addWidget(field);
      connect(field, &QLineEdit::textChanged, this, &BranchUserPanel::redraw);
      return field;
    };
    name_ = addLine("col_name", "name");
    phone_ = addLine("phone", "phone");
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    layout->addWidget(new ManagementEditorFieldLabel(usersSecurityLabel(QStringLiteral("country")), false));
    countryBox_ = new QComboBox(form);
    // The ISO code is the item's data; redraw finds the row by it and the handler below reads it
    // back.
    for (const CountryDialCode& c : kWhatsappCountryCodes()) countryBox_->addItem(c.name + " (" + c.iso + ")", c.iso);
    layout->addWidget(countryBox_);
    // activated fires for the user's choice and not for setCurrentIndex, so redraw can set the row
    // without coming back here.
    connect(countryBox_, &QComboBox::activated, this, [this](int i) { country_ = countryBox_->itemData(i).toString(); });
    layout->addWidget(new ManagementEditorFieldLabel(usersSecurityLabel(QStringLiteral("locale")), false));
    localeBox_ = new QComboBox(form);
    // The order matters: redraw selects Arabic as row 1 and English as row 0.
    localeBox_->addItem(usersSecurityLabel(QStringLiteral("locale_en")), QStringLiteral("en"));
    localeBox_->addItem(usersSecurityLabel(QStringLiteral("locale_ar")), QStringLiteral("ar"));
    layout->addWidget(localeBox_);
    connect(localeBox_, &QComboBox::activated, this, [this](int i) { language_ = localeBox_->itemData(i).toString(); });
    password_ = addLine("password", "password");
    password_->setEchoMode(QLineEdit::Password);
  }
  connect(email_, &QLineEdit::textChanged, this, &BranchUserPanel::redraw);
  layout->addSpacing(10);
  layout->addWidget(usersHeading(usersSecurityLabel(QStringLiteral("authorization_mode"))));
  direct_ = new QRadioButton(usersSecurityLabel(QStringLiteral("mode_direct")), form);
  role_ = new QRadioButton(usersSecurityLabel(QStringLiteral("mode_role")), form);
  direct_->setObjectName(QStringLiteral("modeDirect"));
  role_->setObjectName(QStringLiteral("modeRole"));
  layout->addWidget(direct_);
  layout->addWidget(role_);
  // clicked, not toggled: redraw calls setChecked on both buttons, and toggled would then lead
  // back into setRoleMode and redraw again.
  connect(direct_, &QRadioButton::clicked, this, [this] { setRoleMode(false); });
  connect(role_, &QRadioButton::clicked, this, [this] { setRoleMode(true); });
  auto* roleLabel = new ManagementEditorFieldLabel(usersSecurityLabel(QStringLiteral("select_role")), false);
  roleLabel->setObjectName(QStringLiteral("roleLabel"));
  layout->addWidget(roleLabel);
  roleBox_ = new QComboBox(form);
  roleBox_->setObjectName(QStringLiteral("roleBox"));
  layout->addWidget(roleBox_);
  connect(roleBox_, &QComboBox::activated, this, [this](int i) { setRoleId(roleBox_->itemData(i).toString()); });
  pickerHost_ = new QWidget(form);
  // The height is fixed so that a long catalogue scrolls inside the picker and doesn't stretch the
  // form.
  pickerHost_->setFixedHeight(280);
  pickerLayout_ = new QVBoxLayout(pickerHost_);
  pickerLayout_->setContentsMargins(0, 0, 0, 0);
  loadingRing_ = managementLoadingRing(pickerHost_);
  pickerLayout_->addWidget(loadingRing_, 0, Qt::AlignCenter);
  layout->addWidget(pickerHost_);
  layout->addStretch(1);

  // The row's values fill the form at once; the full record fetched later replaces them. The
  // address is read-only here, and an update sends just the authorization.
  if (user_) {
    email_->setText(user_->email);
    email_->setReadOnly(true);
    // Stored trimmed and in upper case, the form the ISO lookup in redraw is given. A user without
    // a country gets "SA".
    country_ = user_->country.value_or(QString()).trimmed().toUpper();
    if (country_.isEmpty()) country_ = QStringLiteral("SA");
    roleMode_ = user_->authorization.mode == BranchUserAuthMode::role;
    roleId_ = user_->authorization.roleId;
    keys_ = user_->authorization.permissionKeys;
  } else {
    // A new user starts in role mode; ensureRoleSelected picks a role as soon as the list is
    // there.
    roleMode_ = true;
  }

  // From here on redraw does its work, so the widgets it touches without a test must exist by now.
  scaffold_ = new ManagementEditorScaffold(
      usersSecurityLabel(user_ ? QStringLiteral("edit_user") : QStringLiteral("new_user")), form, this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scaffold_);
  connect(scaffold_, &ManagementEditorScaffold::saveRequested, this, &BranchUserPanel::save);
  connect(scaffold_, &ManagementEditorScaffold::closeRequested, this, &BranchUserPanel::closed);
  connect(scaffold_, &ManagementEditorScaffold::cancelRequested, this, &BranchUserPanel::closed);

  // The access is watched first because the block below tests gate_ right away, and so counts on
  // this callback having run by then.
  consumer_ = new Consumer(this, container_);
  consumer_->watch(effectiveUserAccessProvider, [this](const UserAccess& access) {
    gate_ = UserAccessWidgetRef{access}.canManageUsers();
    redraw();
  });
  // Tested once, at construction. Without the gate the panel watches neither the roles nor the
  // catalogue, and its mode buttons, role box and Save stay disabled.
  if (gate_) {
    consumer_->watch(mgmtBranchRolesProvider, [this](const AsyncValue<QList<BranchRole>>& state) {
      // While the list has no value, roles_ is empty. The role is chosen again before drawing, so
      // the box and roleId_ are worked out from the same list.
      roles_ = state.valueOrNull().value_or(QList<BranchRole>());
      if (roleMode_) ensureRoleSelected();
      redraw();
    });
    consumer_->watch(branchPermissionsCatalogProvider, [this](const AsyncValue<QList<BranchPermission>>& state) {
      catalog_ = state.valueOrNull().value_or(QList<BranchPermission>());
      redraw();
    });
  }

  // The callbacks below run later, when the panel may already be gone; this pointer turns null in
  // that case.
  QPointer<BranchUserPanel> self(this);
  if (!user_) {
    afterFirstFrame(this, [self] {
      // Defaults for a new user. The selected branch's country is taken if the dial code table
      // knows it, and the app's language if it is "ar" or "en"; otherwise the fields keep their
      // starting values.
      if (!self || self->user_) return;
      const std::optional<TenantState> tenant = self->container_.read(tenantProvider).valueOrNull();
      QString branchCountry;
      if (tenant && tenant->selectedBranch) branchCountry = tenant->selectedBranch->country.value_or(QString()).trimmed().toUpper();
      if (!branchCountry.isEmpty() && countryDialByIso(branchCountry)) self->country_ = branchCountry;
      const QString language = TranslationLoader::instance().language().toLower();
      if (language == u"ar" || language == u"en") self->language_ = language;
      self->ensureRoleSelected();
      self->redraw();
    });
  } else if (gate_) {
    // Fetches the full record of an existing user. loading_ hides the picker behind the ring and
    // blocks saving, so keys that are about to be replaced can't be edited or sent.
    const QString id = user_->id;
    afterFirstFrame(this, [self, id] {
      if (!self) return;
      self->loading_ = true;
      self->redraw();
      // The lambda captures nothing and takes its values as parameters. A coroutine copies its
      // parameters into its own frame, whereas captures would live in the lambda object, which is
      // gone once this callback returns.
      const auto loadDetails = [](QPointer<BranchUserPanel> self, std::shared_ptr<AuthorizationApi> api,
                                  QString id) -> QCoro::Task<> {
        std::optional<BranchUser> fetched;
        try {
          // A failed fetch isn't reported: fetched stays empty, and the values from the list row
          // remain in the form.
          fetched = co_await api->getUser(id);
        } catch (...) {
        }
        // The panel may have been closed during the wait, so this test comes before any member is
        // touched.
        if (!self) co_return;
        if (fetched) {
          self->roleMode_ = fetched->authorization.mode == BranchUserAuthMode::role;
          self->roleId_ = fetched->authorization.roleId;
          self->keys_ = PermissionKeysParser::withCatalogKeys(fetched->authorization.permissionKeys, self->catalog_);
          const QString country = fetched->country.value_or(QString()).trimmed().toUpper();
          if (!country.isEmpty()) self->country_ = country;
        }
        self->loading_ = false;
        self->redraw();
      };
      // The starter lambda captures locals by reference, so it must be called before spawn
      // returns. The load is spawned on the panel, unlike the save, which is spawned on the
      // container.
      spawn(self.data(), [&] { return loadDetails(self, self->container_.read(authorizationApiProvider), id); },
            "branch user details");
    });
  }
  redraw();
}

BranchUserPanel::~BranchUserPanel() = default;

// The other mode's choice is kept: switching to role mode and back brings the chosen keys up
// again. A role is picked before redraw so that canSave sees it.
void BranchUserPanel::setRoleMode(bool role) {
  roleMode_ = role;
  if (role) ensureRoleSelected();
  redraw();
}

void BranchUserPanel::setRoleId(const QString& id) {
  roleId_ = id;
  redraw();
}

// New keys change the picker's shape, so in direct mode this redraw replaces the picker with one
// built from them.
void BranchUserPanel::setPermissionKeys(QStringList keys) {
  keys_ = std::move(keys);
  redraw();
}

// Makes roleId_ name a role in the list. With r1 and r2 listed, a held "r2" stays, while "x" or a
// blank becomes "r1". An empty list clears it, which also makes canSave false in role mode.
void BranchUserPanel::ensureRoleSelected() {
  if (!roleMode_) return;
  if (roles_.isEmpty()) {
    roleId_.reset();
    return;
  }
  const QString held = roleId_.value_or(QString()).trimmed();
  if (!held.isEmpty() && std::any_of(roles_.begin(), roles_.end(), [&](const BranchRole& r) { return r.id == held; })) return;
  roleId_ = roles_.first().id.trimmed();
}

// Role mode needs a role id that isn't blank, direct mode at least one key. The gate isn't part of
// this test; redraw adds it when it enables Save.
bool BranchUserPanel::canSave() const {
  if (saving_ || loading_ || email_->text().trimmed().isEmpty()) return false;
  if (roleMode_) return roleId_ && !roleId_->trimmed().isEmpty();
  return !keys_.isEmpty();
}

// Brings the whole form in line with the fields. It runs on each keystroke in the text fields as
// well, so the costly part, the picker, is rebuilt just when its shape differs.
void BranchUserPanel::redraw() {
  if (!scaffold_) return;  // still being built
  direct_->setChecked(!roleMode_);
  role_->setChecked(roleMode_);
  direct_->setEnabled(gate_);
  role_->setEnabled(gate_);
  // Refilled from scratch, which loses the current row, so the row is set again from roleId_.
  roleBox_->clear();
  for (const BranchRole& r : std::as_const(roles_)) roleBox_->addItem(r.name, r.id);
  const int shown = roleId_ ? roleBox_->findData(*roleId_) : -1;
  // findData gives -1 for an unknown id. The box then shows its first row, or no row when there
  // are no roles.
  roleBox_->setCurrentIndex(shown >= 0 ? shown : (roles_.isEmpty() ? -1 : 0));
  roleBox_->setEnabled(gate_);
  roleBox_->setVisible(roleMode_);
  if (QWidget* label = findChild<QWidget*>(QStringLiteral("roleLabel"))) label->setVisible(roleMode_);
  // The country and language boxes are created together, so one test covers both.
  if (countryBox_) {
    // A country without a dial code is shown as "SA". Should that be missing from the box too, max
    // turns the -1 into row 0.
    const QString iso = countryDialByIso(country_) ? country_ : QStringLiteral("SA");
    countryBox_->setCurrentIndex(std::max(0, countryBox_->findData(iso)));
    countryBox_->setEnabled(!saving_);
    localeBox_->setCurrentIndex(language_ == u"ar" ? 1 : 0);
    localeBox_->setEnabled(!saving_);
  }
  pickerHost_->setVisible(!roleMode_);
  loadingRing_->setVisible(loading_);
  const QString shape = pickerShape(catalog_, keys_, gate_, loading_);
  // In role mode the picker is hidden and left as it is, and so is pickerShape_. Changes made
  // meanwhile show up as a differing shape on return to direct mode, and the picker is rebuilt
  // then.
  if (!roleMode_ && shape != pickerShape_) {
    pickerShape_ = shape;
    dropPicker(picker_);
    // During the load the old picker is dropped and none takes its place. The loading flag is part
    // of the shape, so the redraw after the load sees a difference and builds a new one.
    if (!loading_) {
      picker_ = new PermissionPicker(catalog_, PermissionKeysParser::withCatalogKeys(keys_, catalog_), gate_, pickerHost_);
      pickerLayout_->addWidget(picker_);
      connect(picker_, &PermissionPicker::changed, this, [this](const QStringList& keys) {
        // The picker is rebuilt after its own signal returns.
        QMetaObject::invokeMethod(this, [this, keys] { setPermissionKeys(keys); }, Qt::QueuedConnection);
      });
    }
  }
  scaffold_->setCanSave(gate_ && canSave());
  scaffold_->setBusy(saving_);
}

// The gate is tested again because access can change while the panel is open, and saving_ drops a
// second request while the first is running.
void BranchUserPanel::save() {
  if (!gate_ || saving_) return;
  const QString email = email_->text().trimmed();
  if (email.isEmpty()) {
    lastError_ = usersSecurityLabel(QStringLiteral("email_required"));
    showPosErrorNotification(this, lastError_);
    return;
  }
  // Just the chosen mode's half is filled. In role mode with four keys still held from direct
  // mode, the payload carries the role id and no keys.
  BranchUserAuthorization authorization;
  authorization.mode = roleMode_ ? BranchUserAuthMode::role : BranchUserAuthMode::direct;
  if (roleMode_) {
    authorization.roleId = roleId_;
  } else {
    authorization.permissionKeys = keys_;
  }
  // Set before the request starts, so the redraw below disables Save and turns on the busy state.
  saving_ = true;
  redraw();
  QPointer<BranchUserPanel> self(this);
  MgmtBranchUsersNotifier* notifier = &container_.notifier(mgmtBranchUsersProvider);
  // The field values are read now, while the widgets exist. Inside the coroutine, a filled create
  // means a new user and an empty one an update by id.
  std::optional<BranchUserCreatePayload> create;
  if (!user_) {
    create = BranchUserCreatePayload{.email = email,
                                     .name = name_->text().trimmed(),
                                     .phone = phone_->text().trimmed(),
                                     .country = country_,
                                     .locale = language_,
                                     .password = password_->text().trimmed(),
                                     .authorization = authorization};
  }
  const QString id = user_ ? user_->id : QString();
  // Works on values passed in, not on the panel, so the request can finish after the panel has
  // been closed.
  const auto saveUser = [](QPointer<BranchUserPanel> self, MgmtBranchUsersNotifier* notifier,
                                 std::optional<BranchUserCreatePayload> create, QString id,
                                 BranchUserUpdatePayload update) -> QCoro::Task<> {
    // The error is carried out of the catch so that both outcomes pass the same test of self and
    // the same reset of saving_.
    std::exception_ptr failure;
    try {
      if (create) {
        co_await notifier->create(*create);
      } else {
        co_await notifier->updateUser(id, update);
      }
    } catch (...) {
      failure = std::current_exception();
    }
    // With the panel gone there is no one to tell here: neither the error nor saved is reported.
    if (!self) co_return;
    self->saving_ = false;
    if (failure) {
      self->lastError_ = ApiJson::messageFor(failure);
      showPosErrorNotification(self, self->lastError_);
      self->redraw();
      co_return;
    }
    // The panel is drawn idle first and saved comes last, because the section closes this editor
    // on that signal and self shouldn't be used after it.
    self->redraw();
    Q_EMIT self->saved();
  };
  // The save belongs to the users list, which outlives this panel: once sent it runs to its end.
  spawn(container_, [&] { return saveUser(self, notifier, create, id, BranchUserUpdatePayload{authorization}); },
        "branch user save");
}

// ---- role editor ----------------------------------------------------------------------------------

BranchRolePanel::BranchRolePanel(ProviderContainer& container, std::optional<BranchRole> role, QWidget* parent)
    : QWidget(parent), container_(container), role_(std::move(role)) {
  // Built like the user panel: the form first, then the scaffold, then the watches.
  auto* form = new QWidget;
  auto* layout = new QVBoxLayout(form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ManagementEditorFieldLabel(usersSecurityLabel(QStringLiteral("col_role_name")), false));
  name_ = new QLineEdit(form);
  name_->setObjectName(QStringLiteral("roleName"));
  applyManagementEditorDecoration(name_);
  layout->addWidget(name_);
  systemNote_ = new QLabel(usersSecurityLabel(QStringLiteral("system_role_readonly")), form);
  systemNote_->setObjectName(QStringLiteral("systemRoleNote"));
  systemNote_->setStyleSheet(QStringLiteral("color:#E67E22;font-size:11px"));
  // A system role can be opened to look at; this note tells why its fields are locked.
  systemNote_->setVisible(role_ && role_->isSystem);
  layout->addWidget(systemNote_);
  pickerHost_ = new QWidget(form);
  pickerHost_->setFixedHeight(320);
  pickerLayout_ = new QVBoxLayout(pickerHost_);
  pickerLayout_->setContentsMargins(0, 0, 0, 0);
  loadingRing_ = managementLoadingRing(pickerHost_);
  pickerLayout_->addWidget(loadingRing_, 0, Qt::AlignCenter);
  layout->addWidget(pickerHost_);
  layout->addStretch(1);
  // Fills the form from the list row until the full role arrives. The text is set before
  // textChanged is connected, so it doesn't cause a redraw.
  if (role_) {
    name_->setText(role_->name);
    keys_ = role_->permissionKeys;
  }
  connect(name_, &QLineEdit::textChanged, this, &BranchRolePanel::redraw);

  scaffold_ = new ManagementEditorScaffold(
      usersSecurityLabel(role_ ? QStringLiteral("edit_role") : QStringLiteral("new_role")), form, this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scaffold_);
  connect(scaffold_, &ManagementEditorScaffold::saveRequested, this, &BranchRolePanel::save);
  connect(scaffold_, &ManagementEditorScaffold::closeRequested, this, &BranchRolePanel::closed);
  connect(scaffold_, &ManagementEditorScaffold::cancelRequested, this, &BranchRolePanel::closed);

  consumer_ = new Consumer(this, container_);
  // Comes before the tests of gate_ below, which decide on the catalogue watch and on the fetch.
  consumer_->watch(effectiveUserAccessProvider, [this](const UserAccess& access) {
    gate_ = UserAccessWidgetRef{access}.canManageRoles();
    redraw();
  });
  if (gate_) {
    consumer_->watch(branchPermissionsCatalogProvider, [this](const AsyncValue<QList<BranchPermission>>& state) {
      catalog_ = state.valueOrNull().value_or(QList<BranchPermission>());
      redraw();
    });
  }
  // A new role has nothing to fetch. For an existing one the picker is held back and saving
  // blocked until the details have arrived or failed.
  if (role_ && gate_) {
    QPointer<BranchRolePanel> self(this);
    const QString id = role_->id;
    afterFirstFrame(this, [self, id] {
      if (!self) return;
      self->loading_ = true;
      self->redraw();
      const auto loadDetails = [](QPointer<BranchRolePanel> self, std::shared_ptr<AuthorizationApi> api,
                                  QString id) -> QCoro::Task<> {
        std::optional<BranchRole> fetched;
        try {
          // A failure is passed over silently, and the keys from the list row stay.
          fetched = co_await api->getRole(id);
        } catch (...) {
        }
        if (!self) co_return;
        // Just the keys are taken over. The name field was editable during the load, so replacing
        // it could undo what was typed.
        if (fetched) self->keys_ = PermissionKeysParser::withCatalogKeys(fetched->permissionKeys, self->catalog_);
        self->loading_ = false;
        self->redraw();
      };
      spawn(self.data(), [&] { return loadDetails(self, self->container_.read(authorizationApiProvider), id); },
            "branch role details");
    });
  }
  redraw();
}

// System roles stay locked even with the gate open. This one test governs the name field, the
// check boxes and Save.
bool BranchRolePanel::editable() const { return gate_ && !(role_ && role_->isSystem); }

// A role needs a name and at least one key. Whether the role may be changed at all is left to
// editable(), which redraw combines with this.
bool BranchRolePanel::canSave() const {
  return !saving_ && !loading_ && !name_->text().trimmed().isEmpty() && !keys_.isEmpty();
}

void BranchRolePanel::setPermissionKeys(QStringList keys) {
  keys_ = std::move(keys);
  redraw();
}

// Draws the form from the fields. Typing a name leaves the shape alone, so the picker and its
// scroll position survive it.
void BranchRolePanel::redraw() {
  if (!scaffold_) return;  // still being built
  name_->setReadOnly(!editable());
  loadingRing_->setVisible(loading_);
  const QString shape = pickerShape(catalog_, keys_, editable(), loading_);
  if (shape != pickerShape_) {
    pickerShape_ = shape;
    dropPicker(picker_);
  }
  // A null picker_ means the shape has changed or none was built yet. While loading it stays null,
  // and the redraw after the load creates it.
  if (!loading_ && !picker_) {
    picker_ = new PermissionPicker(catalog_, PermissionKeysParser::withCatalogKeys(keys_, catalog_), editable(), pickerHost_);
    pickerLayout_->addWidget(picker_);
    connect(picker_, &PermissionPicker::changed, this, [this](const QStringList& keys) {
      // Queued because setPermissionKeys redraws and drops the very picker that is still emitting.
      // With this as context, a pending call is discarded if the panel is destroyed first.
      QMetaObject::invokeMethod(this, [this, keys] { setPermissionKeys(keys); }, Qt::QueuedConnection);
    });
  }
  scaffold_->setCanSave(editable() && canSave());
  scaffold_->setBusy(saving_);
}

// Refuses system roles, a closed gate and a second save during a running one. An empty name is
// answered with a message.
void BranchRolePanel::save() {
  if (!editable() || saving_) return;
  const QString name = name_->text().trimmed();
  if (name.isEmpty()) {
    lastError_ = usersSecurityLabel(QStringLiteral("role_name_required"));
    showPosErrorNotification(this, lastError_);
    return;
  }
  saving_ = true;
  redraw();
  QPointer<BranchRolePanel> self(this);
  const BranchRolePayload payload{name, keys_};
  // No id means the role is new, and the coroutine then creates it where it would otherwise
  // update.
  const std::optional<QString> id = role_ ? std::optional<QString>(role_->id) : std::nullopt;
  // Has no captures, for the same lifetime reason as the loads: what it needs after the wait lives
  // in its parameters.
  const auto saveRole = [](QPointer<BranchRolePanel> self, MgmtBranchRolesNotifier* notifier,
                                 std::optional<QString> id, BranchRolePayload payload) -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      if (id) {
        co_await notifier->updateRole(*id, payload);
      } else {
        co_await notifier->create(payload);
      }
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self) co_return;
    self->saving_ = false;
    // Ahead of the failure test, so the form becomes usable again in both cases.
    self->redraw();
    if (failure) {
      self->lastError_ = ApiJson::messageFor(failure);
      showPosErrorNotification(self, self->lastError_);
      co_return;
    }
    // Last, since the section answers it by closing this editor.
    Q_EMIT self->saved();
  };
  // Spawned on the container, not on the panel, so that closing the editor doesn't tie the
  // request's end to it.
  spawn(container_, [&] { return saveRole(self, &container_.notifier(mgmtBranchRolesProvider), id, payload); },
        "branch role save");
}

// ---- section --------------------------------------------------------------------------------------

ManagementUsersSecurityView::ManagementUsersSecurityView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), confirm_(askManagementQuestion) {
  setObjectName(QStringLiteral("managementUsersSecurityView"));
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, Qt::white);
  setPalette(background);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  // This notice and the frame take turns; redraw shows one or the other, depending on whether a
  // gate is open.
  noAccess_ = new QLabel(usersSecurityLabel(QStringLiteral("no_access")), this);
  noAccess_->setObjectName(QStringLiteral("usersNoAccess"));
  noAccess_->setAlignment(Qt::AlignCenter);
  noAccess_->setStyleSheet(QStringLiteral("color:#777777"));
  layout_->addWidget(noAccess_, 1);
  tabBar_ = new QWidget(this);
  tabBar_->setObjectName(QStringLiteral("usersSecurityTabs"));
  // A layout made with a widget as its parent installs itself there, so it is reached through
  // tabBar_->layout() from now on.
  new QHBoxLayout(tabBar_);
  tabBar_->layout()->setContentsMargins(0, 0, 0, 0);
  tabBar_->layout()->setSpacing(0);
  layout_->addWidget(tabBar_);
  frame_ = new ManagementSectionFrame(this);
  frame_->setSplitOnPhone(true);  // the table stays above the editor, and the toolbar with it
  layout_->addWidget(frame_, 1);
  toolbar_ = new ManagementToolbarRow({}, 76, 72);
  frame_->setToolbar(toolbar_);
  toggleRow_ = new QWidget;
  auto* toggleLayout = new QHBoxLayout(toggleRow_);
  toggleLayout->setContentsMargins(8, 2, 8, 2);
  toggleLayout->addStretch(1);
  showInactiveToggle_ = new ManagementSplitToggle(usersSecurityLabel(QStringLiteral("show_inactive")), true, toggleRow_);
  showInactiveToggle_->setMaximumWidth(280);
  toggleLayout->addWidget(showInactiveToggle_);
  connect(showInactiveToggle_, &ManagementSplitToggle::toggled, this, &ManagementUsersSecurityView::setShowInactive);
  // The toggle concerns users alone, so redraw hides this row on the roles tab.
  frame_->setNote(toggleRow_);

  usersTable_ = new ManagementTable;
  usersTable_->setObjectName(QStringLiteral("branchUsersTable"));
  // The ids must match the names redraw gives the cells of its rows; change both together.
  usersTable_->setColumns({
      {.id = "name", .label = usersSecurityLabel(QStringLiteral("col_name")), .width = 160},
      {.id = "email", .label = usersSecurityLabel(QStringLiteral("col_email")), .width = 220},
      {.id = "authorization", .label = usersSecurityLabel(QStringLiteral("col_authorization")), .width = 180, .muted = true},
      {.id = "active", .label = usersSecurityLabel(QStringLiteral("col_active")), .width = 72, .centred = true, .bold = true},
  });
  // The address column takes up the spare width.
  usersTable_->setFillColumn(QStringLiteral("email"));
  usersTable_->setMinimumColumnWidth(56);
  rolesTable_ = new ManagementTable;
  rolesTable_->setObjectName(QStringLiteral("branchRolesTable"));
  // These ids too have to agree with those redraw uses for the role rows.
  rolesTable_->setColumns({
      {.id = "name", .label = usersSecurityLabel(QStringLiteral("col_role_name")), .width = 220},
      {.id = "permissions", .label = usersSecurityLabel(QStringLiteral("col_permissions")), .width = 120, .centred = true},
      {.id = "system", .label = usersSecurityLabel(QStringLiteral("col_system")), .width = 100, .centred = true, .muted = true},
  });
  rolesTable_->setFillColumn(QStringLiteral("name"));
  rolesTable_->setMinimumColumnWidth(56);
  // The frame keeps one content; the two tables take turns in it.
  tables_ = new QStackedWidget;
  frame_->keep(tables_);
  tables_->addWidget(usersTable_);
  tables_->addWidget(rolesTable_);
  // The key that comes with a click is the record's id, the one redraw appends its row under.
  connect(usersTable_, &ManagementTable::rowClicked, this, &ManagementUsersSecurityView::selectUser);
  connect(rolesTable_, &ManagementTable::rowClicked, this, &ManagementUsersSecurityView::selectRole);

  consumer_ = new Consumer(this, container_);
  consumer_->watch(authProvider, [this](const AsyncValue<std::optional<AuthState>>& state) {
    // Two levels of optional: the outer is empty while there is no value, the inner when nobody is
    // signed in. Both leave ownEmail_ empty.
    const std::optional<std::optional<AuthState>> auth = state.valueOrNull();
    ownEmail_ = auth && *auth ? (*auth)->user.email.trimmed() : QString();
    redraw();
  });
  consumer_->watch(effectiveUserAccessProvider, [this](const UserAccess& access) {
    // Both gates are set before subscribe reads them, and the watches are started before the
    // redraw, so it draws with what they have already delivered.
    const UserAccessWidgetRef gates{access};
    usersGate_ = gates.canManageUsers();
    rolesGate_ = gates.canManageRoles();
    subscribe();
    redraw();
  });
}

// Runs on each access report, but the flags let each list be watched and the first load be started
// at most once. A gate that closes later doesn't end a watch; redraw and the actions test the
// gates themselves. The lists have their own Consumer, so consumer_ isn't given new watches from
// inside its own callback.
void ManagementUsersSecurityView::subscribe() {
  // No gate, no fetch: the lists are watched (and so loaded) only once a gate lets them be read.
  if (!lists_) lists_ = new Consumer(this, container_);
  if (usersGate_ && !usersSubscribed_) {
    usersSubscribed_ = true;
    lists_->watch(mgmtBranchUsersProvider, [this](const AsyncValue<QList<BranchUser>>& state) {
      usersLoading_ = state.isLoading();
      users_ = state.valueOrNull().value_or(QList<BranchUser>());
      redraw();
    });
  }
  // The users gate is enough for the roles, because the user editor offers them for choice.
  if ((usersGate_ || rolesGate_) && !rolesSubscribed_) {
    rolesSubscribed_ = true;
    lists_->watch(mgmtBranchRolesProvider, [this](const AsyncValue<QList<BranchRole>>& state) {
      rolesLoading_ = state.isLoading();
      roles_ = state.valueOrNull().value_or(QList<BranchRole>());
      redraw();
    });
    // The callback is empty because the view doesn't show the catalogue itself. The watch is what
    // has it loaded for the editors.
    lists_->watch(branchPermissionsCatalogProvider, [](const AsyncValue<QList<BranchPermission>>&) {});
  }
  // Put off until after the first frame, so the screen appears before the requests go out.
  if ((usersGate_ || rolesGate_) && !bootstrapped_) {
    bootstrapped_ = true;
    afterFirstFrame(this, [self = QPointer<ManagementUsersSecurityView>(this)] {
      if (self) self->bootstrap();
    });
  }
}

// Refreshes the lists one after another and stops at the first failure or when the view is gone.
// It runs once per view.
void ManagementUsersSecurityView::bootstrap() {
  QPointer<ManagementUsersSecurityView> self(this);
  const auto start = [](QPointer<ManagementUsersSecurityView> self, ProviderContainer* container,
                        bool users) -> QCoro::Task<> {
    // Each step runs only while the view (and so its container) is still there.
    try {
      if (users) co_await container->notifier(mgmtBranchUsersProvider).refresh();
      if (!self) co_return;
      co_await container->notifier(mgmtBranchRolesProvider).refresh();
      if (!self) co_return;
      co_await container->notifier(branchPermissionsCatalogProvider).refresh();
    } catch (...) {
      co_return;  // not shown
    }
    // Someone who may manage roles but not users is moved to the roles tab. The gates are read
    // afresh, since the access may have changed during the requests.
    if (self && !self->usersGate_ && self->rolesGate_) self->setTab(Tab::roles);
  };
  spawn(container_, [&] { return start(self, &container_, usersGate_); }, "users and roles start");
}

// The order here is the order of the tabs on screen, and the modern tab bar's index points into
// this list.
QList<ManagementUsersSecurityView::Tab> ManagementUsersSecurityView::offeredTabs() const {
  QList<Tab> tabs;
  if (usersGate_) tabs << Tab::users;
  if (rolesGate_) tabs << Tab::roles;
  return tabs;
}

// Asks whether the notice would show if the view did, so the answer holds even while the view
// itself is off screen.
bool ManagementUsersSecurityView::showsNoAccess() const { return noAccess_->isVisibleTo(this); }

// An open editor belongs to the tab being left, so it is closed. The selection on each tab is kept
// for the way back.
void ManagementUsersSecurityView::setTab(Tab tab) {
  tab_ = tab;
  closeEditors();
  redraw();
}

void ManagementUsersSecurityView::setShowInactive(bool show) {
  showInactive_ = show;
  redraw();
}

// Just marks the row and updates the toolbar; opening the editor is left to the edit tool.
void ManagementUsersSecurityView::selectUser(const QString& id) {
  selectedUser_ = id;
  redraw();
}

void ManagementUsersSecurityView::selectRole(const QString& id) {
  selectedRole_ = id;
  redraw();
}

// Applies the same filter as the table. If the selected user is inactive and inactive users are
// hidden, nothing is found, so editing and revoking can't act on a row that isn't shown.
std::optional<BranchUser> ManagementUsersSecurityView::findUser(const QString& id) const {
  if (id.isEmpty()) return std::nullopt;
  for (const BranchUser& u : users_) {
    if ((showInactive_ || u.active) && u.id == id) return u;
  }
  return std::nullopt;
}

std::optional<BranchRole> ManagementUsersSecurityView::findRole(const QString& id) const {
  if (id.isEmpty()) return std::nullopt;
  for (const BranchRole& r : roles_) {
    if (r.id == id) return r;
  }
  return std::nullopt;
}

// Surrounding spaces and letter case don't matter. While the signed-in address is unknown, no row
// counts as one's own.
bool ManagementUsersSecurityView::isOwnRow(const BranchUser& user) const {
  return !ownEmail_.isEmpty() && user.email.trimmed().compare(ownEmail_, Qt::CaseInsensitive) == 0;
}

// Rebuilds the bar on each redraw, as the offered tabs, the current tab or the look may have
// changed.
void ManagementUsersSecurityView::rebuildTabBar() {
  QLayout* bar = tabBar_->layout();
  // takeAt hands over the layout item, which must be deleted here. The widget goes through
  // deleteLater because this can run inside a tab button's own click, and the stretch item has no
  // widget at all.
  while (QLayoutItem* item = bar->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  const QList<Tab> tabs = offeredTabs();
  tabBar_->setVisible(!tabs.isEmpty());
  if (ManagementModernScope::isActive(this)) {
    // The modern look: the editors' tab bar over the offered tabs.
    tabBar_->setStyleSheet(QString());
    QStringList labels;
    for (Tab t : tabs) labels << usersSecurityLabel(t == Tab::users ? QStringLiteral("users") : QStringLiteral("roles"));
    // indexOf gives -1 when the current tab isn't offered, for instance the users tab without its
    // gate; the first tab is then marked.
    auto* bar = new ManagementEditorTabs(labels, std::max(0, static_cast<int>(tabs.indexOf(tab_))));
    // The list is captured by value, so an index is matched with the tabs this bar was built from.
    connect(bar, &ManagementEditorTabs::changed, this, [this, tabs](int index) {
      if (index >= 0 && index < tabs.size()) setTab(tabs[index]);
    });
    tabBar_->layout()->addWidget(bar);
    return;
  }
  tabBar_->setStyleSheet(QStringLiteral("#usersSecurityTabs{border-bottom:2px solid #00A1E4}"));
  for (Tab t : tabs) {
    auto* button = new QPushButton(usersSecurityLabel(t == Tab::users ? QStringLiteral("users") : QStringLiteral("roles")));
    button->setObjectName(t == Tab::users ? QStringLiteral("tabUsers") : QStringLiteral("tabRoles"));
    const bool current = t == tab_;
    button->setFixedHeight(qRound(AppAdaptive::scale(this, 36, 32)));
    button->setStyleSheet(current ? QStringLiteral("QPushButton{background:#00A1E4;color:white;border:none;padding:0 16px;font-weight:500}")
                                  : QStringLiteral("QPushButton{background:white;color:#333333;border:none;padding:0 16px;font-weight:500}"));
    connect(button, &QPushButton::clicked, this, [this, t] { setTab(t); });
    bar->addWidget(button);
  }
  // Pushes the buttons to one side. The cast holds because the constructor put a QHBoxLayout here.
  static_cast<QHBoxLayout*>(bar)->addStretch(1);
}

// Works out which tools are enabled from the gates, the selection and the running requests, then
// replaces the whole row.
void ManagementUsersSecurityView::rebuildToolbar() {
  // A tool's action runs inside its button: the row is rebuilt once the action has returned.
  if (toolbarRebuild_.deferWhileRunning()) return;
  const bool usersTab = tab_ == Tab::users;
  // Loads of either list count, whichever tab is open, so the refresh tool also shows busy on the
  // users tab while the roles load.
  const bool busy = refreshing_ || usersLoading_ || rolesLoading_;
  bool canAdd = false;
  bool canEdit = false;
  bool canDelete = false;
  if (usersTab) {
    const std::optional<BranchUser> user = findUser(selectedUser_);
    canAdd = usersGate_;
    // Nobody edits or revokes his own access.
    const bool own = user && isOwnRow(*user);
    // own is false when the selected user isn't found, so here the id alone decides; openEdit
    // looks the user up again before acting.
    canEdit = usersGate_ && !selectedUser_.isEmpty() && !own;
    canDelete = canEdit && !removing_;
  } else {
    const std::optional<BranchRole> role = findRole(selectedRole_);
    canAdd = rolesGate_;
    canEdit = rolesGate_ && !selectedRole_.isEmpty();
    // A system role can be opened, where its form is read-only, but not deleted.
    canDelete = canEdit && !(role && role->isSystem) && !removing_;
  }
  const auto label = [](const char* tool) { return toolbarLabel(QStringLiteral("users"), QString::fromLatin1(tool)); };
  // The actions are wrapped so that deferWhileRunning above can tell when one is running and put
  // off replacing the button under it.
  toolbar_->setTools({
      {.id = "refresh", .icon = LineIcon::refresh, .label = label("refresh"), .busy = busy,
       .onPressed = toolbarRebuild_.wrap([this] { refreshCurrentTab(); })},
      {.id = "add", .icon = usersTab ? LineIcon::personPlus : LineIcon::plus,
       .label = usersTab ? label("add") : usersSecurityLabel(QStringLiteral("new_role")), .enabled = canAdd,
       .onPressed = toolbarRebuild_.wrap([this] { openNew(); })},
      {.id = "edit", .icon = LineIcon::pencil, .label = label("edit"), .enabled = canEdit,
       .onPressed = toolbarRebuild_.wrap([this] { openEdit(); })},
      {.id = "delete", .icon = LineIcon::trash,
       .label = usersTab ? usersSecurityLabel(QStringLiteral("revoke_confirm")) : commonLabel(QStringLiteral("delete")),
       .enabled = canDelete, .onPressed = toolbarRebuild_.wrap([this] { removeSelected(); })},
      {.id = "help", .icon = LineIcon::helpCircle, .label = label("help")},
  });
}

// The one drawing pass of the view, run after each change of state. With no gate open it stops
// after the tab bar, which has then been emptied and hidden.
void ManagementUsersSecurityView::redraw() {
  const bool anyGate = usersGate_ || rolesGate_;
  noAccess_->setVisible(!anyGate);
  frame_->setVisible(anyGate);
  rebuildTabBar();
  if (!anyGate) return;
  rebuildToolbar();
  toggleRow_->setVisible(tab_ == Tab::users);
  if (tab_ == Tab::users) {
    // Reached when just the roles gate is open and the view hasn't been moved to the roles tab
    // yet.
    if (!usersGate_) {
      frame_->showEmpty(usersSecurityLabel(QStringLiteral("no_access")));
      return;
    }
    // The cells appended below must follow the order of these names.
    auto rows = std::make_shared<ManagementTextRows>(QStringList{"name", "email", "authorization", "active"});
    // Counts the rows that pass the filter. Three users, all inactive, with the toggle off give 0
    // and the empty text, although users_ isn't empty.
    int shown = 0;
    for (const BranchUser& u : users_) {
      if (!showInactive_ && !u.active) continue;
      const QString name = u.name.trimmed();
      rows->append(u.id, {name.isEmpty() ? QStringLiteral("—") : name, u.email.trimmed(), usersAuthLabel(u.authorization),
                          u.active ? QStringLiteral("✓") : QString()});
      ++shown;
    }
    if (shown == 0) {
      frame_->showEmpty(usersSecurityLabel(QStringLiteral("users_empty")));
      return;
    }
    // The rows are new on each pass, so the selected key is handed to the table again after them.
    usersTable_->setSource(rows);
    usersTable_->setSelectedKey(selectedUser_);
    tables_->setCurrentWidget(usersTable_);
    frame_->showContent(tables_);
  } else {
    if (!rolesGate_) {
      frame_->showEmpty(usersSecurityLabel(QStringLiteral("no_access")));
      return;
    }
    if (roles_.isEmpty()) {
      frame_->showEmpty(usersSecurityLabel(QStringLiteral("roles_empty")));
      return;
    }
    auto rows = std::make_shared<ManagementTextRows>(QStringList{"name", "permissions", "system"});
    for (const BranchRole& r : roles_) {
      rows->append(r.id, {r.name, QString::number(r.permissionKeys.size()),
                          usersSecurityLabel(r.isSystem ? QStringLiteral("system_yes") : QStringLiteral("system_no"))});
    }
    rolesTable_->setSource(rows);
    rolesTable_->setSelectedKey(selectedRole_);
    tables_->setCurrentWidget(rolesTable_);
    frame_->showContent(tables_);
  }
}

// refreshing_ is set before the redraw, so the tool shows busy and a second press does nothing
// until the request has ended.
void ManagementUsersSecurityView::refreshCurrentTab() {
  if (refreshing_) return;
  refreshing_ = true;
  redraw();
  QPointer<ManagementUsersSecurityView> self(this);
  // The container is passed as a pointer beside self because the calls go through it. Between the
  // two role requests self is tested, so the catalogue isn't fetched for a closed view.
  const auto reload = [](QPointer<ManagementUsersSecurityView> self, ProviderContainer* container,
                                      bool users) -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      if (users) {
        co_await container->notifier(mgmtBranchUsersProvider).refresh();
      } else {
        co_await container->notifier(mgmtBranchRolesProvider).refresh();
        if (self) co_await container->notifier(branchPermissionsCatalogProvider).refresh();
      }
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self) co_return;
    // Reset on success and failure alike; left set, it would block later refreshes and keep the
    // tool busy.
    self->refreshing_ = false;
    if (failure) self->fail(failure);
    self->redraw();
  };
  // The users list is reloaded just with its gate open; on the users tab without it, the roles and
  // the catalogue are reloaded.
  spawn(container_, [&] { return reload(self, &container_, tab_ == Tab::users && usersGate_); },
        "users and roles reload");
}

// Can be called with no editor open, as setTab does on each change of tab.
void ManagementUsersSecurityView::closeEditors() {
  if (frame_->isEditorOpen()) frame_->closeEditor();
}

// The panel for the current tab is made without a parent and handed to the frame. Both saved and
// closed end in closing the editor; the table itself is redrawn through the watched list.
void ManagementUsersSecurityView::openNew() {
  if (tab_ == Tab::users) {
    if (!usersGate_) return;
    auto* panel = new BranchUserPanel(container_, std::nullopt);
    panel->setObjectName(QStringLiteral("branch-user-new"));
    userEditor_ = panel;
    connect(panel, &BranchUserPanel::saved, this, &ManagementUsersSecurityView::closeEditors);
    connect(panel, &BranchUserPanel::closed, this, &ManagementUsersSecurityView::closeEditors);
    frame_->openEditor(panel);
  } else {
    if (!rolesGate_) return;
    auto* panel = new BranchRolePanel(container_, std::nullopt);
    panel->setObjectName(QStringLiteral("branch-role-new"));
    roleEditor_ = panel;
    connect(panel, &BranchRolePanel::saved, this, &ManagementUsersSecurityView::closeEditors);
    connect(panel, &BranchRolePanel::closed, this, &ManagementUsersSecurityView::closeEditors);
    frame_->openEditor(panel);
  }
}

// Works like openNew but passes a copy of the selected record, so a later refresh of the list
// doesn't change the one being edited. A user can't open his own row, and an id that is no longer
// found opens nothing.
void ManagementUsersSecurityView::openEdit() {
  if (tab_ == Tab::users) {
    const std::optional<BranchUser> user = findUser(selectedUser_);
    if (!usersGate_ || !user || isOwnRow(*user)) return;
    auto* panel = new BranchUserPanel(container_, *user);
    panel->setObjectName(QStringLiteral("branch-user-") + user->id);
    userEditor_ = panel;
    connect(panel, &BranchUserPanel::saved, this, &ManagementUsersSecurityView::closeEditors);
    connect(panel, &BranchUserPanel::closed, this, &ManagementUsersSecurityView::closeEditors);
    frame_->openEditor(panel);
  } else {
    const std::optional<BranchRole> role = findRole(selectedRole_);
    if (!rolesGate_ || !role) return;
    auto* panel = new BranchRolePanel(container_, *role);
    panel->setObjectName(QStringLiteral("branch-role-") + role->id);
    roleEditor_ = panel;
    connect(panel, &BranchRolePanel::saved, this, &ManagementUsersSecurityView::closeEditors);
    connect(panel, &BranchRolePanel::closed, this, &ManagementUsersSecurityView::closeEditors);
    frame_->openEditor(panel);
  }
}

// Tests gate, record and ownership itself and then asks for confirmation; nothing is sent before a
// yes.
void ManagementUsersSecurityView::removeSelected() {
  if (removing_) return;  // one revoke or delete at a time
  const bool usersTab = tab_ == Tab::users;
  QString id;
  if (usersTab) {
    const std::optional<BranchUser> user = findUser(selectedUser_);
    if (!usersGate_ || !user || isOwnRow(*user)) return;
    if (!confirm_(this, usersSecurityLabel(QStringLiteral("revoke_title")),
                  usersSecurityLabelWith(QStringLiteral("revoke_message"), {{"email", user->email}}),
                  usersSecurityLabel(QStringLiteral("revoke_confirm")))) {
      return;
    }
    // Taken from the copy found before the question, so a selection changed while it was open
    // can't redirect the removal to another record.
    id = user->id;
  } else {
    const std::optional<BranchRole> role = findRole(selectedRole_);
    // Repeats the toolbar's rule for system roles, so the action holds to it whatever the button's
    // state.
    if (!rolesGate_ || !role || role->isSystem) return;
    if (!confirm_(this, usersSecurityLabel(QStringLiteral("delete_role_title")),
                  usersSecurityLabelWith(QStringLiteral("delete_role_message"), {{"name", role->name}}),
                  commonLabel(QStringLiteral("delete")))) {
      return;
    }
    id = role->id;
  }
  // Set after the confirmation, so declining leaves nothing to reset. The redraw disables the
  // delete tool while the request runs.
  removing_ = true;
  redraw();
  QPointer<ManagementUsersSecurityView> self(this);
  const auto remove = [](QPointer<ManagementUsersSecurityView> self, ProviderContainer* container,
                                      bool users, QString id) -> QCoro::Task<> {
    std::exception_ptr failure;
    try {
      if (users) {
        co_await container->notifier(mgmtBranchUsersProvider).revoke(id);
      } else {
        co_await container->notifier(mgmtBranchRolesProvider).deleteRole(id);
      }
    } catch (...) {
      failure = std::current_exception();
    }
    if (!self) co_return;
    self->removing_ = false;
    // The selection is cleared on success, as its record is gone. After a failure it stays, so the
    // user can try again without picking the row anew.
    if (failure) {
      self->fail(failure);
    } else if (users) {
      self->selectedUser_.clear();
    } else {
      self->selectedRole_.clear();
    }
    self->redraw();
  };
  spawn(container_, [&] { return remove(self, &container_, usersTab, id); }, "users and roles remove");
}

// Turns the stored exception into a message, keeps it in lastError_ and shows it. Needs a live
// view, so the coroutines call it after testing self.
void ManagementUsersSecurityView::fail(const std::exception_ptr& failure) {
  lastError_ = ApiJson::messageFor(failure);
  showPosErrorNotification(this, lastError_);
}

}  // namespace orvo
