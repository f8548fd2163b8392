/*
 * Shows the company section: a bar of four tabs, with a toolbar and the chosen tab's content under
 * it. The view holds the current tab and the selected void reason. The bar only paints and reports
 * clicks, which come back to it through the view's setTab. Each change of tab deletes the old
 * toolbar and content and makes new ones. The company form creates its fields on first show or
 * first lookup, while void reasons are changed through the container's notifier, with thrown
 * errors shown as notifications.
 */
#include "features/management/widgets/admin/company_section.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/layout/app_adaptive.h"
#include "core/localization/labels.h"
#include "core/widgets/pos_notifications.h"
#include "features/management/providers/mgmt_staff_providers.h"
#include "features/management/widgets/shared/management_toolbar.h"
#include "features/management/widgets/staff/void_reasons_tab.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/drag_scrolling.h"
#include "platform/ui/line_icons.h"

namespace orvo {
namespace {

const QColor kCompanyAccent{0x00, 0xA1, 0xE4};
const QColor kCompanyText{0x33, 0x33, 0x33};
const QColor kCompanyBorder{0xDC, 0xDC, 0xDC};

// The label is a text key, not the text itself: it goes through companyLabel each time it is
// measured or painted.
struct CompanyTabDef {
  CompanyTab tab;
  const char* label;
  const char* placeholder;
};

// Painting, measuring and hit testing walk this table, but a tab's place comes from the number of
// its enum value (see tabRect). The four values must therefore run from 0 to 3.
const CompanyTabDef kCompanyTabs[] = {
    {CompanyTab::companyData, "tab_company_data", nullptr},
    {CompanyTab::voidReasons, "tab_void_reasons", nullptr},
    {CompanyTab::myLogo, "tab_my_logo", "my_logo_placeholder"},
    {CompanyTab::resetDatabase, "tab_reset_database", "reset_database_placeholder"},
};

// Shown as written, without companyLabel. The first entry is the one a new form starts with,
// because a combo box selects the first item added to it.
const char* const kCompanyCountries[] = {"Iceland", "United States", "United Kingdom", "Germany",
                                         "France", "Saudi Arabia", "United Arab Emirates", "Egypt"};

// Bare declarations without a selector: each user wraps them in its own widget type so that a
// :focus rule can follow.
const QString kCompanyFieldStyle = QStringLiteral(
    "border:1px solid #DCDCDC;border-radius:4px;padding:8px;color:#333333;font-size:12px;background:white");

// The label is made without a parent, so the caller has to adopt it; rebuild does so at once.
QWidget* companyPlaceholder(const QString& text) {
  auto* label = new QLabel(text);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("color:#777777;font-size:14px"));
  return label;
}

}  // namespace

// ---- tabs -----------------------------------------------------------------------------------------

CompanyTabs::CompanyTabs(CompanyTab selected, QWidget* parent) : QWidget(parent), selected_(selected) {
  setObjectName(QStringLiteral("companyTabs"));
}

void CompanyTabs::setSelected(CompanyTab tab) {
  selected_ = tab;
  update();
}

// The height is the tab, the 2 pixel line and the arrow, the same three parts paintEvent stacks.
// With a factor of 1 and a tab height of 32 that is 32 + 2 + 6 = 40. A change to one place needs
// the same change in the other.
QSize CompanyTabs::sizeHint() const {
  const int tabHeight = qRound(AppAdaptive::scale(this, 32, 28));
  return {4 * qRound(AppAdaptive::scale(this, 120, 96)), tabHeight + 2 + qRound(6 * AppAdaptive::factor(this))};
}

int CompanyTabs::phoneTabWidth() const {
  // A label longer than the tab (Arabic ones can be) widens every tab rather than being cut: the row
  // scrolls anyway.
  QFont font = this->font();
  // Must be the same pixel size as in paintEvent, or the measured width will not match the painted
  // text.
  font.setPixelSize(qRound(AppAdaptive::scale(this, 11, 10)));
  const QFontMetrics metrics(font);
  int widest = 0;
  for (const CompanyTabDef& def : kCompanyTabs) {
    widest = std::max(widest, metrics.horizontalAdvance(companyLabel(QString::fromLatin1(def.label))));
  }
  const int pad = qRound(AppAdaptive::scale(this, 4, 2));
  // The largest of three widths wins. With a factor of 0.9, a widest label of 110 and a pad of 2,
  // they are 96, 108 and 110 + 4 + 2 = 116, so every tab gets 116. The last 2 pixels are slack, so
  // that elidedText in paintEvent does not shorten the widest label.
  return std::max({96, qRound(120 * AppAdaptive::factor(this)), widest + 2 * pad + 2});
}

// The surrounding scroll area resizes the bar but not below this size. On a phone four tabs of 96
// need 384, so a 360 wide row scrolls by 24. Elsewhere the least width is 0, so the bar shrinks
// with the row and does not scroll.
QSize CompanyTabs::minimumSizeHint() const {
  const int tabHeight = sizeHint().height();
  if (!AppAdaptive::isMobile(this)) return {0, tabHeight};
  return {4 * phoneTabWidth(), tabHeight};
}

// The one source of tab geometry, used for painting, clicks and scrolling alike. In a bar 480
// wide, index 1 starts at 120, or in a right-to-left layout at 480 - 2 * 120 = 240. Off the phone
// the division drops the remainder, leaving up to 3 pixels free at the far end.
QRect CompanyTabs::tabRect(CompanyTab tab) const {
  const int index = static_cast<int>(tab);
  const int tabHeight = qRound(AppAdaptive::scale(this, 32, 28));
  const int w = AppAdaptive::isMobile(this) ? phoneTabWidth() : width() / 4;
  const int x = layoutDirection() == Qt::RightToLeft ? width() - (index + 1) * w : index * w;
  return {x, 0, w, tabHeight};
}

void CompanyTabs::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), Qt::white);
  const int tabHeight = qRound(AppAdaptive::scale(this, 32, 28));
  QFont font = this->font();
  font.setPixelSize(qRound(AppAdaptive::scale(this, 11, 10)));
  p.setFont(font);
  const int pad = qRound(AppAdaptive::scale(this, 4, 2));
  for (const CompanyTabDef& def : kCompanyTabs) {
    const QRect r = tabRect(def.tab);
    const bool selected = def.tab == selected_;
    p.fillRect(r, selected ? kCompanyAccent : QColor(Qt::white));
    p.setPen(selected ? QColor(Qt::white) : kCompanyText);
    const QRect textRect = r.adjusted(pad, 0, -pad, 0);
    // Off the phone the tab width ignores the label's length, so a long label ends in an ellipsis
    // there.
    p.drawText(textRect, Qt::AlignCenter,
               p.fontMetrics().elidedText(companyLabel(QString::fromLatin1(def.label)), Qt::ElideRight, textRect.width()));
  }
  p.fillRect(QRect(0, tabHeight, width(), 2), kCompanyAccent);
  // The arrow under the selected tab: a triangle pointing down, its base on the line.
  const QRect r = tabRect(selected_);
  const double aw = 12 * AppAdaptive::factor(this);
  const double ah = 6 * AppAdaptive::factor(this);
  // QRect::center gives a whole pixel, and the half moves to the middle of that pixel. A tab at
  // 120 with width 120 has its centre at 179, so an arrow 12 wide starts at 179.5 - 6 = 173.5.
  const QPointF origin(r.center().x() + 0.5 - aw / 2, tabHeight + 2);
  QPainterPath arrow;
  arrow.moveTo(origin);
  arrow.lineTo(origin + QPointF(aw, 0));
  arrow.lineTo(origin + QPointF(aw / 2, ah));
  arrow.closeSubpath();
  p.fillPath(arrow, kCompanyAccent);
}

// Only reports the tab and leaves selected_ alone; the view answers with setSelected. The tab
// already selected is reported too, and setTab ignores it. A release on the line or the arrow lies
// outside every tabRect and does nothing.
void CompanyTabs::mouseReleaseEvent(QMouseEvent* event) {
  for (const CompanyTabDef& def : kCompanyTabs) {
    if (tabRect(def.tab).contains(event->position().toPoint())) {
      Q_EMIT changed(def.tab);
      return;
    }
  }
}

// ---- company data form ----------------------------------------------------------------------------

CompanyDataTab::CompanyDataTab(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("companyDataTab"));
}

void CompanyDataTab::showEvent(QShowEvent* event) {
  ensureBuilt();
  QWidget::showEvent(event);
}

// The form is laid out once the tab stands in its window, so the phone layout follows the window's width.
void CompanyDataTab::ensureBuilt() const {
  // Const so that field() can call it; the cast lets the first call create the widgets. Later
  // calls return here, since a second build would try to put another layout on the same widget.
  if (built_) return;
  const_cast<CompanyDataTab*>(this)->build();
}

void CompanyDataTab::build() {
  built_ = true;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(24, 8, 24, 24);
  column->setSpacing(0);
  // Read once, so the form keeps this arrangement for as long as it exists.
  const bool phone = AppAdaptive::isMobile(this);

  const auto section = [&](const char* key) {
    column->addSpacing(16);
    auto* title = new QLabel(companyLabel(QString::fromLatin1(key)));
    title->setStyleSheet(QStringLiteral("color:#333333;font-size:12px;font-weight:600"));
    column->addWidget(title);
    column->addSpacing(8);
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background:#DCDCDC"));
    column->addWidget(line);
    column->addSpacing(12);
  };
  // The key serves as both label text and object name, and field() finds a line edit by that name,
  // so keys must stay unique. On a phone the label stands above the field and `width` is ignored.
  // Otherwise they share a line, where a width of 0 lets the field take all the remaining room.
  const auto row = [&](const char* key, QWidget* field, int width) {
    field->setObjectName(QString::fromLatin1(key));
    auto* label = new QLabel(companyLabel(QString::fromLatin1(key)));
    label->setStyleSheet(phone ? QStringLiteral("color:#333333;font-size:12px;font-weight:500")
                               : QStringLiteral("color:#333333;font-size:12px"));
    if (phone) {
      column->addWidget(label);
      column->addSpacing(6);
      column->addWidget(field);
      column->addSpacing(12);
      return;
    }
    auto* line = new QHBoxLayout;
    label->setFixedWidth(qRound(AppAdaptive::scale(this, 180, 120)));
    // The 8 pixels on top match the padding inside the fields, which keeps the label level with a
    // field's first line of text.
    label->setContentsMargins(0, 8, 0, 0);
    line->addWidget(label, 0, Qt::AlignTop);
    if (width > 0) {
      field->setFixedWidth(width);
      line->addWidget(field, 0, Qt::AlignTop);
      line->addStretch(1);
    } else {
      line->addWidget(field, 1, Qt::AlignTop);
    }
    column->addLayout(line);
    column->addSpacing(10);
  };
  const auto text = [&](const char* key, int width, const QString& initial = QString()) {
    auto* field = new QLineEdit(initial);
    field->setStyleSheet(QStringLiteral("QLineEdit{") + kCompanyFieldStyle +
                         QStringLiteral("}QLineEdit:focus{border-color:#00A1E4}"));
    lines_ << field;
    row(key, field, width);
  };
  const auto area = [&](const char* key) {
    auto* field = new QPlainTextEdit;
    field->setStyleSheet(QStringLiteral("QPlainTextEdit{") + kCompanyFieldStyle +
                         QStringLiteral("}QPlainTextEdit:focus{border-color:#00A1E4}"));
    const int line = field->fontMetrics().lineSpacing();
    // Room for four to six lines of text. The 18 is the style's padding and border, top and
    // bottom: 2 * (8 + 1). With a line spacing of 15 the field is between 78 and 108 high.
    field->setMinimumHeight(4 * line + 18);
    field->setMaximumHeight(6 * line + 18);
    row(key, field, 0);
  };

  section("section_company_data");
  text("name", 0, QStringLiteral("new"));
  text("tax_number", 200);
  area("street_name");
  text("building_number", 120);
  text("additional_street", 0);
  text("plot_identification", 280);
  text("district", 280);
  text("postal_code", 120);
  text("city", 280);
  text("state_province", 280);
  country_ = new QComboBox;
  for (const char* name : kCompanyCountries) country_->addItem(QString::fromLatin1(name));
  country_->setFixedHeight(32);
  country_->setStyleSheet(QStringLiteral("QComboBox{border:1px solid #DCDCDC;padding:0 8px;color:#333333;font-size:12px}"));
  row("country", country_, 280);
  text("phone_number", 280);
  text("email", 280);
  section("section_bank_account");
  text("bank_account_number", 280);
  area("bank_details");
  section("section_logo");
  auto* browse = new QPushButton(companyLabel(QStringLiteral("browse")));
  browse->setIcon(lineIconSet(LineIcon::folderOpen, kCompanyText, 16));
  browse->setIconSize(QSize(16, 16));
  browse->setStyleSheet(QStringLiteral("border:1px solid #DCDCDC;color:#333333;font-size:12px;padding:6px 12px"));
  // Passing the button's own hint as the width keeps it from being stretched along the line, as a
  // width of 0 would do.
  row("logo", browse, browse->sizeHint().width());
  // Takes up spare height, so the rows stay together at the top when the form is shorter than the
  // viewport.
  column->addStretch(1);
  scroll->setWidget(body);
  outer->addWidget(scroll);
}

// Works before the tab was ever shown, because it builds the form first. Only single-line fields
// are in lines_, so the keys of the text areas, the country box and the logo button give nullptr,
// like an unknown key.
QLineEdit* CompanyDataTab::field(const QString& key) const {
  ensureBuilt();
  for (QLineEdit* f : lines_) {
    if (f->objectName() == key) return f;
  }
  return nullptr;
}

// ---- section --------------------------------------------------------------------------------------

ManagementCompanyView::ManagementCompanyView(QWidget* parent, ProviderContainer* container)
    : QWidget(parent), container_(container) {
  setObjectName(QStringLiteral("managementCompanyView"));
  setAutoFillBackground(true);
  QPalette background = palette();
  background.setColor(QPalette::Window, Qt::white);
  setPalette(background);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  tabsRow_ = new QScrollArea(this);
  tabsRow_->setObjectName(QStringLiteral("companyTabsRow"));
  tabsRow_->setFrameShape(QFrame::NoFrame);
  tabsRow_->setWidgetResizable(true);
  tabsRow_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tabsRow_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Made without a parent: setWidget hands it over to the scroll area, which deletes it.
  tabs_ = new CompanyTabs(tab_);
  tabsRow_->setWidget(tabs_);
  tabsRow_->setFixedHeight(tabs_->sizeHint().height());
  // The row scrolls by dragging (and by a sideways wheel) where the four tabs do not fit.
  enableDragScrolling(tabsRow_);
  layout_->addWidget(tabsRow_);
  connect(tabs_, &CompanyTabs::changed, this, &ManagementCompanyView::setTab);
  rebuild();
}

void ManagementCompanyView::setTab(CompanyTab tab) {
  // The tab already shown stays as it is: its form and what was typed into it are kept.
  if (tab == tab_) return;
  tab_ = tab;
  // Leaving the void reasons drops the selection, so coming back starts with none.
  if (tab != CompanyTab::voidReasons) selectedVoidReasonId_.clear();
  tabs_->setSelected(tab);
  scrollTabIntoView(tab);
  rebuild();
}

void ManagementCompanyView::scrollTabIntoView(CompanyTab tab) {
  // The part of the bar shown starts `offset` pixels into it; the row places the bar mirrored in a
  // right-to-left layout, so the scroll bar's value counts from the other end there.
  QScrollBar* bar = tabsRow_->horizontalScrollBar();
  const QRect shown = tabs_->tabRect(tab);
  const int room = tabsRow_->viewport()->width();
  int offset = tabsRow_->isRightToLeft() ? bar->maximum() - bar->value() : bar->value();
  if (shown.left() < offset) offset = shown.left();
  // right() is the last pixel inside the rectangle, hence the + 1. With 360 of 480 pixels shown
  // from offset 0, a tab from 360 to 479 ends at 480, so the offset becomes 480 - 360 = 120.
  if (shown.right() + 1 > offset + room) offset = shown.right() + 1 - room;
  bar->setValue(tabsRow_->isRightToLeft() ? bar->maximum() - offset : offset);
}

void ManagementCompanyView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Phone or not follows the window: the bar's least width and height with it.
  tabs_->updateGeometry();
  tabsRow_->setFixedHeight(tabs_->sizeHint().height());
}

// Deletes the toolbar and content at once, so it must not run from inside one of their own
// signals; its callers are the constructor and setTab. Deleted widgets leave the layout by
// themselves, so appending the new pair keeps the order of tabs, toolbar, content.
void ManagementCompanyView::rebuild() {
  delete toolbar_;
  delete content_;
  // On the void reasons tab this points to the same widget as content_, which has just been
  // deleted. The later null checks rely on it being cleared.
  voidReasons_ = nullptr;
  if (tab_ == CompanyTab::voidReasons) {
    // Starts empty: rebuildVoidReasonTools fills it once the list exists. Without a container
    // there is no list and it stays empty.
    toolbar_ = new ManagementToolbarRow({}, 76, 64, this);
  } else {
    toolbar_ = new ManagementToolbarRow(
        {{.id = "save", .icon = LineIcon::check, .label = commonLabel(QStringLiteral("save")), .onPressed = [] {}},
         {.id = "help", .icon = LineIcon::helpCircle, .label = toolbarLabel(QStringLiteral("company"), QStringLiteral("help"))}},
        76, 64, this);
  }
  switch (tab_) {
    case CompanyTab::companyData:
      content_ = new CompanyDataTab(this);
      break;
    case CompanyTab::voidReasons:
      if (container_) {
        voidReasons_ = new VoidReasonsTab(*container_, selectedVoidReasonId_, this);
        connect(voidReasons_, &VoidReasonsTab::selectRequested, this, &ManagementCompanyView::selectVoidReason);
        content_ = voidReasons_;
      } else {
        content_ = companyPlaceholder(commonLabel(QStringLiteral("coming_soon")));
        content_->setParent(this);
      }
      break;
    case CompanyTab::myLogo:
      content_ = companyPlaceholder(companyLabel(QStringLiteral("my_logo_placeholder")));
      content_->setParent(this);
      break;
    case CompanyTab::resetDatabase:
      content_ = companyPlaceholder(companyLabel(QStringLiteral("reset_database_placeholder")));
      content_->setParent(this);
      break;
  }
  layout_->addWidget(toolbar_);
  layout_->addWidget(content_, 1);
  if (voidReasons_) rebuildVoidReasonTools();
}

// Called after each change of selection, since the tools depend on whether a reason is selected.
// The work is queued and reads the selection only when it runs, so several calls in a row all end
// with the latest one.
void ManagementCompanyView::rebuildVoidReasonTools() {
  if (!voidReasons_ || !toolbar_) return;
  // Pressed tools are replaced once their press is over.
  QMetaObject::invokeMethod(
      this,
      [self = QPointer<ManagementCompanyView>(this)] {
        // Checked again because the tab may have changed while the call was queued; voidReasons_
        // is then null and the new tab's toolbar must be left as it is. A list exists only when
        // there is a container, so container_ needs no check of its own.
        if (!self || !self->voidReasons_ || !self->toolbar_) return;
        ProviderContainer* container = self->container_;
        self->toolbar_->setTools(voidReasonTools(
            !self->selectedVoidReasonId_.isEmpty(), [self] { if (self) self->deleteSelectedVoidReason(); },
            [self, container] {
              if (self) self->runVoidReasonChange([container] { container->notifier(voidReasonsProvider).refresh(); });
            },
            [self, container] {
              if (self) self->runVoidReasonChange([container] { container->notifier(voidReasonsProvider).save(); });
            }));
      },
      Qt::QueuedConnection);
}

// Runs a change from a tool's press. Anything it throws before returning becomes a notification
// here, as exceptions must not travel on into Qt's event handling.
void ManagementCompanyView::runVoidReasonChange(const std::function<void()>& change) {
  try {
    change();
  } catch (...) {
    showApiErrorNotification(this, std::current_exception());
  }
}

// An empty id means no selection. The view's copy is what delete acts on and what the tools read;
// the list gets the same id to show it.
void ManagementCompanyView::selectVoidReason(const QString& id) {
  selectedVoidReasonId_ = id;
  if (voidReasons_) voidReasons_->setSelectedId(id);
  rebuildVoidReasonTools();
}

// Removes the selected reason without asking; the first remaining reason is selected then.
void ManagementCompanyView::deleteSelectedVoidReason() {
  if (selectedVoidReasonId_.isEmpty() || !container_) return;
  ProviderContainer* container = container_;
  const QString id = selectedVoidReasonId_;
  runVoidReasonChange([container, id] { container->notifier(voidReasonsProvider).remove(id); });
  // Read after the removal, so that the next selection comes from the current list. With no list
  // loaded or an empty one, the empty id clears the selection.
  const std::optional<QList<VoidReason>> list = container_->read(voidReasonsProvider).valueOrNull();
  selectVoidReason(list && !list->isEmpty() ? list->first().id : QString());
}

}  // namespace orvo
