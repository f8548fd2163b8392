#pragma once

// The dashboard's pieces, each in both looks: the card with its title row, the no-data text, a product's
// thumbnail, the round avatar, a legend swatch, the period toggle and the classic round refresh button.
#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <optional>

#include "features/management/providers/dashboard_providers.h"
#include "features/management/widgets/dashboard/dashboard_style.h"
#include "platform/ui/line_icons.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace orvo {

// 3.0 gives "3", 2.5 gives "2.50".
QString dashboardQuantityText(double value);

// A white card: the classic look a 1-pixel grey box with the title at 16 in dark grey, the modern look
// a soft card (radius 18, a faint shadow) with a 1-pixel rule under the title row. The body fills the rest.
class MgmtDashboardCard : public QWidget {
  Q_OBJECT

public:
  MgmtDashboardCard(bool modern, const QString& title, QWidget* parent = nullptr);
  // Shown at the end of the title row (the period toggle).
  void setTrailing(QWidget* trailing);
  // Puts the body in, with its padding.
  void setBody(QWidget* body, int padding);
  QString title() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool modern_;
  QLabel* title_;
  QHBoxLayout* titleRow_;
  QVBoxLayout* layout_;
};

// "management.dashboard.no_data", centred: 13 in light grey (classic), muted with an icon (modern).
class MgmtNoData : public QWidget {
  Q_OBJECT

public:
  explicit MgmtNoData(bool modern, QWidget* parent = nullptr);
};

// A product picture in a rounded square, through the selling screen's picture cache (and its rules on
// where pictures may come from); the placeholder while there is none or it failed.
class DashboardThumb : public QWidget {
  Q_OBJECT

public:
  DashboardThumb(bool modern, std::optional<QString> url, QWidget* parent = nullptr);
  QString url() const { return url_; }
  bool showsImage() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool modern_;
  QString url_;  // trimmed; empty for none
};

// An icon on a filled shape: a circle (avatars) or a rounded square (the total cards' icons, swatches).
class DashboardBadge : public QWidget {
  Q_OBJECT

public:
  DashboardBadge(int side, qreal radius, const QColor& fill, std::optional<LineIcon> icon, const QColor& iconColour,
                 int iconSize, QWidget* parent = nullptr);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  qreal radius_;
  QColor fill_;
  std::optional<LineIcon> icon_;
  QColor iconColour_;
  int iconSize_;
};

// One period of the toggle: "1D", "1W" or "1M".
class DashboardPeriodButton : public QAbstractButton {
  Q_OBJECT

public:
  DashboardPeriodButton(bool modern, DashboardChartPeriod period, QWidget* parent = nullptr);
  DashboardChartPeriod period() const { return period_; }
  void setCurrent(bool current);
  bool isCurrent() const { return current_; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool modern_;
  DashboardChartPeriod period_;
  bool current_ = false;
};

// The three periods: classic segments in one outlined box, modern small buttons 4 apart.
class DashboardPeriodToggle : public QWidget {
  Q_OBJECT

public:
  explicit DashboardPeriodToggle(bool modern, QWidget* parent = nullptr);
  void setCurrent(DashboardChartPeriod period);
  DashboardPeriodButton* button(DashboardChartPeriod period) const;

Q_SIGNALS:
  void chosen(DashboardChartPeriod period);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  bool modern_;
  QList<DashboardPeriodButton*> buttons_;
};

// The classic header's round 34 × 34 refresh button with a grey outline.
class DashboardRoundButton : public QAbstractButton {
  Q_OBJECT

public:
  explicit DashboardRoundButton(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {34, 34}; }

protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace orvo
