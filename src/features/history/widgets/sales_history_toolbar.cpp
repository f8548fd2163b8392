/*
 * Builds the filter line and the row of document tools, and turns user input into the callbacks
 * given at construction. The text field and the button are small framed widgets that take their
 * look and sizes from the parent they are built with; the toolbar then moves them into a line that
 * scrolls sideways. Input flows out through the callbacks, each checked for being empty before it
 * is called. State flows back in through setState and setPrintEnabled, so the owner decides what
 * the period text, the switch and the refresh button show.
 */
#include "features/history/widgets/sales_history_toolbar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "core/layout/app_adaptive.h"
#include "core/localization/labels.h"
#include "features/management/widgets/shared/management_modern_scope.h"
#include "features/management/widgets/shared/management_table_style.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "features/settings/widgets/settings_controls.h"
#include "platform/ui/busy_spinner.h"

namespace orvo {
namespace {

// Looks up the style afresh at each call, starting from the given widget, so the answer depends on
// where that widget sits in the tree.
const ManagementTableStyle& styleFor(const QWidget* widget) {
  return ManagementModernScope::isActive(widget) ? ManagementTableStyle::modernStyle()
                                                 : ManagementTableStyle::classicStyle();
}

int fieldHeight(const QWidget* context) { return qRound(AppAdaptive::fieldHeight(context)); }

}  // namespace

// The rule matches by object name, so a widget renamed later loses its frame until this is called
// again with the new name. The first arg call fills %1 and %2 together, the second fills %3 with
// the radius.
QString SalesHistoryFilterControls::borderDecoration(const QWidget* context, const QString& objectName) {
  const ManagementTableStyle& style = styleFor(context);
  return QStringLiteral("QWidget#%1 { background: white; border: 1px solid %2; border-radius: %3px; }")
      .arg(objectName, style.border.name())
      .arg(style.modern ? 10 : 2);
}

// Wraps `content` in the band and hands its ownership to the scroll area. The content's object
// name and style sheet are overwritten here, so set neither beforehand. `parent` also serves as
// the context for height and colours.
QScrollArea* salesHistoryFilterBand(QWidget* content, QWidget* parent) {
  auto* band = new QScrollArea(parent);
  band->setObjectName(QStringLiteral("salesHistoryFilterBand"));
  // Lets the content stretch to the band's width; once the band is narrower than the content's
  // minimum, the horizontal bar appears instead of the controls being squeezed.
  band->setWidgetResizable(true);
  band->setFrameShape(QFrame::NoFrame);
  band->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  band->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  const int height = qRound(AppAdaptive::fieldHeight(parent) + AppAdaptive::scale(parent, 20, 16));
  band->setFixedHeight(height);
  band->setStyleSheet(QStringLiteral("QScrollArea#salesHistoryFilterBand { background: white; border: none; "
                                     "border-bottom: 1px solid %1; }")
                          .arg(styleFor(parent).border.name()));
  content->setObjectName(QStringLiteral("salesHistoryFilterLine"));
  // Limited to the named widget so that the white background doesn't cascade into the controls on
  // the line.
  content->setStyleSheet(QStringLiteral("QWidget#salesHistoryFilterLine { background: white; }"));
  band->setWidget(content);
  return band;
}

// ---- filter text field ------------------------------------------------------------------------------

SalesHistoryFilterTextField::SalesHistoryFilterTextField(std::function<void(const QString&)> onChanged,
                                                         std::function<void(const QString&)> onSubmit, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("salesHistoryFilterTextField"));
  setAttribute(Qt::WA_StyledBackground, true);
  // Reads objectName(), so the name has to be set first.
  setStyleSheet(SalesHistoryFilterControls::borderDecoration(parent, objectName()));
  setFixedSize(qRound(AppAdaptive::scale(parent, 150, 120)), fieldHeight(parent));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 0, 10, 0);
  row->setSpacing(4);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("salesHistoryDocumentNumber"));
  field_->setFrame(false);
  QFont font = field_->font();
  font.setPixelSize(12);
  field_->setFont(font);
  field_->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; color: %1; }")
                            .arg(styleFor(parent).text.name()));
  row->addWidget(field_, 1);
  auto* mark = new QLabel(this);
  mark->setPixmap(lineIconPixmap(LineIcon::search, styleFor(parent).mutedText, 18));
  mark->setStyleSheet(QStringLiteral("border: none;"));
  row->addWidget(mark);
  // textChanged also fires when code sets the text, not just on typing, so filling the field from
  // outside reports a change too.
  connect(field_, &QLineEdit::textChanged, this, [onChanged](const QString& text) {
    if (onChanged) onChanged(text);
  });
  // Enter reports the current text again even if nothing changed since the last report.
  connect(field_, &QLineEdit::returnPressed, this, [this, onSubmit] {
    if (onSubmit) onSubmit(field_->text());
  });
}

// ---- filter button ----------------------------------------------------------------------------------

SalesHistoryFilterButton::SalesHistoryFilterButton(LineIcon icon, const QString& text, int minimumWidth,
                                                   std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)), iconKind_(icon) {
  setObjectName(QStringLiteral("salesHistoryFilterButton"));
  setAttribute(Qt::WA_StyledBackground, true);
  // Uses the name set above; an owner that renames the button must set this style sheet again, as
  // the toolbar does for both of its buttons.
  setStyleSheet(SalesHistoryFilterControls::borderDecoration(parent, objectName()));
  setCursor(Qt::PointingHandCursor);
  setMinimumWidth(minimumWidth);
  setFixedHeight(fieldHeight(parent));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 0, 10, 0);
  row->setSpacing(6);
  icon_ = new QLabel(this);
  icon_->setStyleSheet(QStringLiteral("border: none;"));
  icon_->setPixmap(lineIconPixmap(icon, styleFor(parent).text, 16));
  spinner_ = new BusySpinner(16, styleFor(parent).accent, 2, this);
  // Icon and spinner share one place in the row: a hidden widget takes no room in the layout, and
  // setBusy shows exactly one of the two.
  spinner_->hide();
  text_ = new QLabel(text, this);
  text_->setStyleSheet(QStringLiteral("border: none; color: %1;").arg(styleFor(parent).text.name()));
  QFont font = text_->font();
  font.setPixelSize(12);
  text_->setFont(font);
  row->addWidget(icon_);
  row->addWidget(spinner_);
  row->addWidget(text_);
  row->addStretch(1);
}

void SalesHistoryFilterButton::setText(const QString& text) { text_->setText(text); }

QString SalesHistoryFilterButton::text() const { return text_->text(); }

// Changes the picture and the flag, not the enabled state; a caller that wants taps stopped while
// busy must disable the button as well.
void SalesHistoryFilterButton::setBusy(bool busy) {
  busy_ = busy;
  icon_->setVisible(!busy);
  spinner_->setVisible(busy);
}

void SalesHistoryFilterButton::mouseReleaseEvent(QMouseEvent* event) {
  // A tap counts on release of the left button inside the widget, so dragging off before letting
  // go cancels it.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled() && onTap_) {
    const auto tap = onTap_;
    tap();
  }
  QWidget::mouseReleaseEvent(event);
}

// The icon's colour is baked into its pixmap and the text's into a style sheet, so neither follows
// the enabled state by itself; both are made again here. The event also arrives when a parent is
// disabled or enabled.
void SalesHistoryFilterButton::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    const ManagementTableStyle& style = styleFor(this);
    const QColor colour = isEnabled() ? style.text : style.mutedText;
    icon_->setPixmap(lineIconPixmap(iconKind_, colour, 16));
    text_->setStyleSheet(QStringLiteral("border: none; color: %1;").arg(colour.name()));
  }
}

// ---- toolbar ----------------------------------------------------------------------------------------

SalesHistoryToolbar::SalesHistoryToolbar(SalesHistoryToolbarActions actions, QWidget* parent)
    : QWidget(parent), callbacks_(std::move(actions)) {
  setObjectName(QStringLiteral("salesHistoryToolbar"));
  const ManagementTableStyle& style = styleFor(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // Has no parent until salesHistoryFilterBand places it in the scroll area further down.
  auto* line = new QWidget;
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(10);
  auto* label = new QLabel(salesHistoryLabel(QStringLiteral("invoice_id")), line);
  QFont labelFont = label->font();
  labelFont.setPixelSize(qRound(AppAdaptive::scale(parent, style.modern ? 13 : 12, 11)));
  label->setFont(labelFont);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(style.mutedText.name()));
  row->addWidget(label);
  // Serves both typing and Enter, so the owner gets the number through one callback and can't tell
  // the two apart.
  const auto changed = [this](const QString& text) {
    if (callbacks_.onDocumentNumberChanged) callbacks_.onDocumentNumberChanged(text);
  };
  // Built with `parent` rather than `line`, because the look and sizes are looked up through the
  // parent and `line` isn't in the widget tree yet. The same holds for the two buttons below.
  number_ = new SalesHistoryFilterTextField(changed, changed, parent);
  number_->setParent(line);
  row->addWidget(number_);
  period_ = new SalesHistoryFilterButton(LineIcon::calendar, QString(), qRound(AppAdaptive::scale(parent, 210, 180)),
                                         [this] {
                                           if (callbacks_.onPickPeriod) callbacks_.onPickPeriod();
                                         },
                                         parent);
  period_->setParent(line);
  period_->setObjectName(QStringLiteral("salesHistoryPeriodButton"));
  // The new name no longer matches the rule written in the button's constructor, so the frame is
  // set again under this name.
  period_->setStyleSheet(SalesHistoryFilterControls::borderDecoration(parent, period_->objectName()));
  row->addWidget(period_);
  refresh_ = new SalesHistoryFilterButton(LineIcon::refresh, salesHistoryLabel(QStringLiteral("refresh")), 0,
                                          [this] {
                                            if (callbacks_.onRefresh) callbacks_.onRefresh();
                                          },
                                          parent);
  refresh_->setParent(line);
  refresh_->setObjectName(QStringLiteral("salesHistoryRefreshButton"));
  refresh_->setStyleSheet(SalesHistoryFilterControls::borderDecoration(parent, refresh_->objectName()));
  row->addWidget(refresh_);
  auto* person = new QLabel(line);
  person->setPixmap(lineIconPixmap(LineIcon::person, style.mutedText, 18));
  row->addWidget(person);
  toggle_ = new SettingsToggle(true, [this](bool value) {
    if (callbacks_.onShowAllUsersChanged) callbacks_.onShowAllUsersChanged(value);
  }, line);
  toggle_->setObjectName(QStringLiteral("salesHistoryShowAllUsers"));
  row->addWidget(toggle_);
  auto* toggleLabel = new QLabel(salesHistoryLabel(QStringLiteral("show_all_users")), line);
  toggleLabel->setStyleSheet(QStringLiteral("color: %1;").arg(style.text.name()));
  row->addWidget(toggleLabel);
  row->addStretch(1);
  column->addWidget(salesHistoryFilterBand(line, this));

  // Starts without tools; the setPrintEnabled call below fills the row.
  actions_ = new ManagementToolbarRow({}, 72, 76, this);
  actions_->setObjectName(QStringLiteral("salesHistoryActionsBar"));
  column->addWidget(actions_);
  setPrintEnabled(true);
}

// Shows the owner's state. While loading, refresh is both disabled, which greys it and blocks
// further taps, and busy, which swaps its icon for the spinner. The document number isn't touched,
// so text being typed survives a reload.
void SalesHistoryToolbar::setState(const QString& periodLabel, bool showAllUsers, bool loading) {
  period_->setText(periodLabel);
  toggle_->setValue(showAllUsers);
  refresh_->setEnabled(!loading);
  refresh_->setBusy(loading);
}

void SalesHistoryToolbar::setPrintEnabled(bool enabled) {
  // printEnabled_ starts as true, so comparing the flag alone would skip the constructor's first
  // call and leave the row empty; the check for existing buttons lets that call through. Later
  // calls with an unchanged value don't rebuild the row.
  if (printEnabled_ == enabled && !actions_->buttons().isEmpty()) return;
  printEnabled_ = enabled;
  // `id` doubles as the key of the label, so a new tool needs a label under the same key.
  const auto tool = [](const char* id, LineIcon icon, bool on) {
    return LocalizedToolDef{.id = QString::fromLatin1(id),
                            .icon = icon,
                            .label = salesHistoryLabel(QString::fromLatin1(id)),
                            .enabled = on};
  };
  QList<LocalizedToolDef> tools{tool("customer", LineIcon::person, true)};
  // Print is left out rather than greyed, which is why the whole list is rebuilt: seven tools with
  // it, in second place, and six without. Refund and delete are listed but disabled in both cases.
  if (enabled) tools << tool("print", LineIcon::printer, true);
  tools << tool("save_pdf", LineIcon::contactPage, true) << tool("receipt", LineIcon::longReceipt, true)
        << tool("send_email", LineIcon::mail, true) << tool("refund", LineIcon::undo, false)
        << tool("delete", LineIcon::trash, false);
  actions_->setTools(tools);
}

}  // namespace orvo
