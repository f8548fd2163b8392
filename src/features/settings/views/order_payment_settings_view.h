#pragma once

// The order and payment section: switches and choices for selling (floor plans, sounds, item search and
// discounts, stock guards, single user, receipts and payment, voids, order names, service types, the
// waiter's title), kept in the settings page's draft; and two controls that act at once: the default
// service type, which also makes the picked type this device's primary order type and the current sale's,
// and the reload of the branch's payment methods. Neither is undone by Cancel.
#include <QList>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/models/order_type.h"
#include "features/settings/views/settings_section_view.h"
#include "features/settings/views/settings_view_page.h"
#include "platform/reactive/consumer.h"

class QLabel;

namespace orvo {

class SettingsBorderedTextField;
class SettingsButton;

// The default service type: a drop-down of the branch's active order types as the back office lists them
// (reloaded when the control is made). The choice shown follows the draft's stored value (an id, or a
// code written with "-" or "_" in any letter case), then this device's primary type, then the first type
// marked primary, then the first type; the draft changes only when the user picks.
class DefaultServiceTypeDropdown final : public QWidget {
  Q_OBJECT

public:
  DefaultServiceTypeDropdown(ProviderContainer& container, AppSettings draft,
                             SettingsSectionView::ChangeCallback onChange, QWidget* parent = nullptr);

  void setDraft(const AppSettings& draft);
  // The active types, in list order.
  static QList<OrderType> activeTypes(const QList<OrderType>& types);
  // The id of the type shown as chosen; empty without active types.
  static QString resolveSelectedId(const QList<OrderType>& active, const QString& stored,
                                   std::optional<qint64> primaryId);
  void pick(const QString& id);

private:
  void render();

  ProviderContainer& container_;
  AppSettings draft_;
  SettingsSectionView::ChangeCallback onChange_;
  AsyncValue<QList<OrderType>> types_ = AsyncValue<QList<OrderType>>::loading();
  QWidget* body_ = nullptr;
  Consumer consumer_;
};

// Reloads the branch's payment methods from the back end (one reload at a time) and lists their names.
class OrderPaymentMethodsSyncRow final : public QWidget {
  Q_OBJECT

public:
  explicit OrderPaymentMethodsSyncRow(ProviderContainer& container, QWidget* parent = nullptr);

  bool isLoading() const { return loading_; }
  void load();

private:
  QCoro::Task<> runLoad();

  ProviderContainer& container_;
  bool loading_ = false;
  SettingsButton* button_;
  QLabel* names_;
  Consumer consumer_;
};

class OrderPaymentSettingsView final : public SettingsSectionView {
  Q_OBJECT

public:
  OrderPaymentSettingsView(ProviderContainer& container, AppSettings draft, ChangeCallback onChange,
                           QWidget* parent = nullptr);

  DefaultServiceTypeDropdown* serviceType() const { return serviceType_; }
  OrderPaymentMethodsSyncRow* paymentMethods() const { return paymentMethods_; }

protected:
  void draftChanged() override;

private:
  void render();

  SettingsViewPage page_;
  AppSettings shown_;
  // Kept across redraws: the field keeps its text and cursor while typing, the drop-down its list, the
  // reload row its running reload.
  SettingsBorderedTextField* waiterTitle_;
  DefaultServiceTypeDropdown* serviceType_;
  OrderPaymentMethodsSyncRow* paymentMethods_;
};

}  // namespace orvo
