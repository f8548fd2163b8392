#pragma once

// The general section: the back-end server, checkout and product-search switches, the application's
// style (language, writing direction, colours, selling layout, grid, zoom, card size), toast messages,
// business-day prompts and the actions of the selling screen's button bar. Every control edits the
// settings page's draft only.
#include <QList>
#include <QString>

#include "features/settings/views/settings_section_view.h"
#include "features/settings/views/settings_view_page.h"
#include "platform/ui/line_icons.h"

namespace orvo {

// One action the selling screen's button bar can show.
struct ButtonBarActionDef {
  QString id;
  LineIcon icon;
  QString captionKey;
};

class GeneralSettingsView final : public SettingsSectionView {
  Q_OBJECT

public:
  GeneralSettingsView(ProviderContainer& container, AppSettings draft, ChangeCallback onChange,
                      QWidget* parent = nullptr);

  // customer, waiter, discount, transactions, cash_drawer, last_order, last_kot.
  static const QList<ButtonBarActionDef>& buttonBarActions();
  // The record with the action taken out of the bar when it is there, else added at its end.
  static AppSettings toggledAction(const AppSettings& settings, const QString& actionId);

protected:
  void draftChanged() override { render(); }

private:
  void render();

  SettingsViewPage page_;
};

}  // namespace orvo
