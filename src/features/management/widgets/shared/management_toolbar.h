#pragma once

// The toolbar band across the top of a back-office list page (and of the sales history): a row of
// icon-and-label tools. Tools share the band's width equally when it holds them all at the tool width (or,
// where a page asks, keep the tool width from the start of the band); otherwise each keeps the tool width
// in a row that scrolls sideways with a visible scroll bar.
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

#include "platform/ui/line_icons.h"

class QScrollArea;
class QHBoxLayout;

namespace orvo {

// One tool; the order of a tool list is the order on screen.
struct LocalizedToolDef {
  QString id;  // the tool id of its label key; names the tool's widget ("tool_" + id)
  LineIcon icon = LineIcon::tools;
  QString label;  // already translated
  bool enabled = true;
  bool busy = false;    // a spinner in place of the icon; cannot be pressed
  bool active = false;  // highlighted (a mode that is switched on)
  std::function<void()> onPressed;  // none: pressing does nothing

  // Reacts to a press: enabled, not busy and with an action.
  bool pressable() const { return enabled && !busy && static_cast<bool>(onPressed); }
};

// One painted tool cell.
class ManagementToolButton : public QWidget {
  Q_OBJECT

public:
  ManagementToolButton(LocalizedToolDef tool, bool last, QWidget* parent = nullptr);

  const LocalizedToolDef& tool() const { return tool_; }
  void setSizes(int iconSize, qreal labelSize);
  int iconSize() const { return iconSize_; }
  qreal labelSize() const { return labelSize_; }
  // The colour the icon and label are drawn in.
  QColor contentColor() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  LocalizedToolDef tool_;
  bool last_;
  bool pressed_ = false;
  bool hovered_ = false;
  int iconSize_ = 24;
  qreal labelSize_ = 10;
  QWidget* spinner_ = nullptr;
};

class ManagementToolbarRow : public QWidget {
  Q_OBJECT

public:
  // Heights and widths in logical pixels before the window's scale (AppAdaptive::scale, floors 56 and 52).
  ManagementToolbarRow(QList<LocalizedToolDef> tools, qreal toolbarHeight, qreal toolWidth, QWidget* parent = nullptr);

  void setTools(QList<LocalizedToolDef> tools);
  // The tool width before the window's scale (a page gives its phone width below 768).
  void setToolWidth(qreal toolWidth);
  // Tools that keep the tool width stand from the start of the band instead of sharing its width, so a
  // tool stays under the finger when tools come and go after it.
  void setKeepsToolWidth(bool keep);
  QList<ManagementToolButton*> buttons() const { return buttons_; }
  ManagementToolButton* button(const QString& toolId) const;
  // True while the tools keep their fixed width in a scrolling row.
  bool isScrolling() const { return scrolling_; }
  QScrollArea* scrollArea() const { return scroll_; }

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void relayout();

  QList<LocalizedToolDef> tools_;
  qreal toolbarHeight_;
  qreal toolWidth_;
  QScrollArea* scroll_;
  QWidget* strip_;
  QList<ManagementToolButton*> buttons_;
  bool scrolling_ = false;
  bool keepsToolWidth_ = false;
};

// The fixed tool lists of three pages; none of their tools has an action.
QList<LocalizedToolDef> paymentTypeTools();
QList<LocalizedToolDef> priceListTools();
QList<LocalizedToolDef> stockTools();

}  // namespace orvo
