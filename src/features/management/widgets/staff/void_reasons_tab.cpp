/*
 * Shows the void reasons as hand-painted rows under a field for adding one, and keeps a reason
 * selected as the list changes. The watch on voidReasonsProvider copies each list it gets and
 * chooses between the spinner, a text page and the rows that showState rebuilds from scratch.
 * Selection makes a round trip: a tap, an addition or a list change emits selectRequested, and the
 * highlight moves only when setSelectedId is called with the id. Rows are therefore replaced while
 * one of them may still be handling its tap, which decides how showState disposes of them.
 */
#include "features/management/widgets/staff/void_reasons_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "core/layout/app_adaptive.h"
#include "core/localization/labels.h"
#include "core/utils/api_json.h"
#include "core/widgets/pos_notifications.h"
#include "features/management/providers/mgmt_staff_providers.h"
#include "features/management/widgets/shared/management_editor.h"
#include "platform/reactive/consumer.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/line_icons.h"

namespace orvo {

// canDelete is fixed when the list is built, so the tools have to be built again when the
// selection appears or goes. The help tool gets no action here.
QList<LocalizedToolDef> voidReasonTools(bool canDelete, std::function<void()> onDelete, std::function<void()> onReload,
                                        std::function<void()> onSave) {
  const QString section = QStringLiteral("void_reasons");
  return {
      {.id = QStringLiteral("refresh"), .icon = LineIcon::refresh, .label = toolbarLabel(section, QStringLiteral("refresh")),
       .onPressed = std::move(onReload)},
      {.id = QStringLiteral("save"), .icon = LineIcon::check, .label = commonLabel(QStringLiteral("save")),
       .onPressed = std::move(onSave)},
      {.id = QStringLiteral("delete"), .icon = LineIcon::trash, .label = commonLabel(QStringLiteral("delete")),
       .enabled = canDelete, .onPressed = std::move(onDelete)},
      {.id = QStringLiteral("help"), .icon = LineIcon::helpCircle, .label = toolbarLabel(section, QStringLiteral("help"))},
  };
}

// ---- row ------------------------------------------------------------------------------------------

VoidReasonRow::VoidReasonRow(VoidReason reason, bool selected, bool phone, QWidget* parent)
    : QWidget(parent), reason_(std::move(reason)), selected_(selected), phone_(phone) {
  setObjectName(QStringLiteral("voidReasonRow"));
  QFont name = font();
  name.setPixelSize(13);
  const int nameHeight = QFontMetrics(name).height();
  QFont time = font();
  time.setPixelSize(11);
  const int timeHeight = QFontMetrics(time).height();
  // The 20 is the 10 pixel padding above and below that paintEvent takes off again, and 18 is the
  // icon's side. With a name 16 high and a time 13 high, a phone row is 20 + 16 + 4 + 13 = 53 and
  // a wide row 20 + max(18, 16) = 38. Fonts and gaps must stay the same in both places.
  setFixedHeight(20 + (phone_ ? nameHeight + 4 + timeHeight : std::max(18, nameHeight)));
}

void VoidReasonRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), selected_ ? QColor::fromRgba(0xFF00A1E4) : QColor(Qt::white));
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  QColor soft = selected_ ? QColor(255, 255, 255, 230) : QColor::fromRgba(0xFF777777);
  const QRect inner = rect().adjusted(10, 10, -10, -10);
  // QRect::right() is the last pixel inside, so 17 is subtracted for an 18 wide icon: with inner
  // spanning 10 to 109, the icon covers 92 to 109.
  const QRect icon(rtl ? inner.right() - 17 : inner.left(), inner.top(), 18, 18);
  paintLineIcon(painter, LineIcon::menu, icon, soft);
  QFont nameFont = font();
  nameFont.setPixelSize(13);
  QFont timeFont = font();
  timeFont.setPixelSize(11);
  const QString time = reason_.createdAt.toLocalTime().toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
  const int timeWidth = QFontMetrics(timeFont).horizontalAdvance(time);
  // The 28 is the icon's 18 plus a gap of 10, taken from the side the icon is on. A wide row also
  // gives up the time's width plus 12: in a row 320 wide with a time of 110, inner is 300 and the
  // name keeps 300 - 28 - 122 = 150 before it is elided.
  QRect nameBox = inner.adjusted(rtl ? 0 : 28, 0, rtl ? -28 : 0, 0);
  if (!phone_) nameBox.adjust(rtl ? timeWidth + 12 : 0, 0, rtl ? 0 : -(timeWidth + 12), 0);
  if (phone_) nameBox.setHeight(QFontMetrics(nameFont).height());
  painter.setFont(nameFont);
  painter.setPen(selected_ ? QColor(Qt::white) : QColor::fromRgba(0xFF333333));
  const int nameAlign = static_cast<int>(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading | Qt::AlignVCenter));
  painter.drawText(nameBox, nameAlign, QFontMetrics(nameFont).elidedText(reason_.name, Qt::ElideRight, nameBox.width()));
  painter.setFont(timeFont);
  painter.setPen(soft);
  if (phone_) {
    const QRect timeBox(inner.left() + (rtl ? 0 : 28), nameBox.bottom() + 4, inner.width() - 28, QFontMetrics(timeFont).height());
    // Forcing left to right keeps the date ahead of the time of day in a right-to-left layout.
    painter.drawText(timeBox, nameAlign | Qt::TextForceLeftToRight, time);
  } else {
    const QRect timeBox(rtl ? inner.left() : inner.right() - timeWidth, inner.top(), timeWidth, inner.height());
    painter.drawText(timeBox, Qt::AlignVCenter | Qt::AlignHCenter | Qt::TextForceLeftToRight, time);
  }
}

void VoidReasonRow::mouseReleaseEvent(QMouseEvent* event) {
  // The release must fall inside the row, so dragging off before letting go cancels the tap. The
  // row does not mark itself selected; it only reports its id.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT tapped(reason_.id);
}

// ---- tab ------------------------------------------------------------------------------------------

VoidReasonsTab::VoidReasonsTab(ProviderContainer& container, QString selectedId, QWidget* parent)
    : QWidget(parent), container_(container), selectedId_(std::move(selectedId)) {
  setObjectName(QStringLiteral("voidReasonsTab"));
  const bool phone = AppAdaptive::isMobile(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(managementContentPadding(this));
  layout->setSpacing(12);
  input_ = new QLineEdit(this);
  input_->setObjectName(QStringLiteral("voidReasonInput"));
  input_->setPlaceholderText(companyLabel(QStringLiteral("void_reason_placeholder")));
  input_->setFixedHeight(34);
  input_->setStyleSheet(QStringLiteral("QLineEdit{border:1px solid #DCDCDC;border-radius:4px;padding:0 10px;color:#333333;"
                                       "font-size:12px}QLineEdit:focus{border-color:#00A1E4}"));
  add_ = new QPushButton(companyLabel(QStringLiteral("add_void_reason")), this);
  add_->setObjectName(QStringLiteral("voidReasonAdd"));
  add_->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #DCDCDC;border-radius:2px;color:#333333;font-size:12px;"
                                     "padding:10px 12px;background:white}"));
  // The form's arrangement is settled once, at construction, while showState asks for the phone
  // layout again at each rebuild of the rows.
  if (phone) {
    auto* column = new QVBoxLayout;
    column->setSpacing(8);
    column->addWidget(input_);
    column->addWidget(add_, 0, Qt::AlignTrailing);
    layout->addLayout(column);
  } else {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(input_, 1);
    row->addWidget(add_);
    layout->addLayout(row);
  }
  connect(input_, &QLineEdit::returnPressed, this, &VoidReasonsTab::addReason);
  connect(add_, &QPushButton::clicked, this, &VoidReasonsTab::addReason);

  // The order in which pages are added is their index, used as a bare number elsewhere: 0 is the
  // text, 1 the spinner, 2 the list. A page inserted before these would shift them, and stateText
  // relies on 0 too.
  box_ = new QStackedWidget(this);
  box_->setObjectName(QStringLiteral("voidReasonsBox"));
  box_->setStyleSheet(QStringLiteral("#voidReasonsBox{background:white;border:1px solid #DCDCDC}"));
  stateLabel_ = new QLabel(box_);
  stateLabel_->setObjectName(QStringLiteral("voidReasonsState"));
  // Error messages land in this label, and plain text keeps any markup in them from being
  // interpreted.
  stateLabel_->setTextFormat(Qt::PlainText);
  stateLabel_->setAlignment(Qt::AlignCenter);
  stateLabel_->setWordWrap(true);
  stateLabel_->setStyleSheet(QStringLiteral("color:#777777;font-size:12px;border:none"));
  box_->addWidget(stateLabel_);
  auto* spinnerHolder = new QWidget(box_);
  auto* spinnerLayout = new QVBoxLayout(spinnerHolder);
  spinnerLayout->addWidget(new BusySpinner(28, QColor::fromRgba(0xFF00A1E4), 3.0, spinnerHolder), 0, Qt::AlignCenter);
  box_->addWidget(spinnerHolder);
  auto* scroll = new QScrollArea(box_);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  listHolder_ = new QWidget;
  // The box's style rule names only the box itself, so the list and its viewport get their white
  // through the palette.
  for (QWidget* ground : {static_cast<QWidget*>(listHolder_), scroll->viewport()}) {
    ground->setAutoFillBackground(true);
    QPalette white = ground->palette();
    white.setColor(QPalette::Window, Qt::white);
    ground->setPalette(white);
  }
  listLayout_ = new QVBoxLayout(listHolder_);
  listLayout_->setContentsMargins(1, 1, 1, 1);
  listLayout_->setSpacing(0);
  scroll->setWidget(listHolder_);
  box_->addWidget(scroll);
  layout->addWidget(box_, 1);

  // The first tab shown since the list was last read from the device picks a reason once the list is in, as
  // a later change does; shown again over a list already read, it keeps what the view holds (none after
  // another tab).
  const bool listUnread = !container_.exists(voidReasonsProvider);
  // The existence check above must come before the watch, since watching is itself a read of the
  // list.
  consumer_ = new Consumer(this, container_);
  consumer_->watch(voidReasonsProvider, [this, listUnread](const AsyncValue<QList<VoidReason>>& state) {
    // A state without a value leaves the earlier copy in reasons_, and hasList_ never goes back to
    // false.
    if (const auto list = state.valueOrNull()) {
      reasons_ = *list;
      hasList_ = true;
    }
    // The spinner and the error page are for states with no value; a reload or failure that still
    // carries a list keeps the rows on show.
    if (state.isLoading() && !state.hasValue()) {
      box_->setCurrentIndex(1);
    } else if (state.hasError() && !state.hasValue()) {
      stateLabel_->setText(ApiJson::messageFor(state.error()));
      box_->setCurrentIndex(0);
    } else {
      showState();
    }
    // The first state uses up first_ whatever it holds. An unread list that starts as loading
    // returns here, and its next state, with the list in, goes on to pick a reason; a list already
    // read returns here once and leaves the selection alone.
    const bool first = std::exchange(first_, false);
    if (first && (!listUnread || !state.hasValue())) return;
    // A changed list keeps a selection: the first reason when none (or a gone one) is selected.
    bool known = false;
    // With reasons A and B and B selected, a list that comes back with only A requests A; one that
    // comes back as C, A, B still knows B and requests nothing.
    for (const VoidReason& r : reasons_) known = known || r.id == selectedId_;
    if (!reasons_.isEmpty() && !known) {
      const QString id = reasons_.first().id;
      // Queued, so that listeners act after this notification has ended, and so that a state
      // arriving during construction is not announced before anyone could connect.
      QMetaObject::invokeMethod(this, [self = QPointer<VoidReasonsTab>(this), id] {
        if (self) Q_EMIT self->selectRequested(id);
      }, Qt::QueuedConnection);
    }
  });
}

// Emits nothing, so it can be called in answer to selectRequested without a loop. Before the first
// list only the id is stored, which leaves the spinner or error page in place.
void VoidReasonsTab::setSelectedId(const QString& id) {
  selectedId_ = id;
  if (hasList_) showState();
}

// Replaced rows do not show up here even before they are deleted, because showState takes them out
// of listHolder_ at once.
QList<VoidReasonRow*> VoidReasonsTab::rows() const { return listHolder_->findChildren<VoidReasonRow*>(); }

// Page 0 carries both the error message and the empty-list text; the other pages give an empty
// string.
QString VoidReasonsTab::stateText() const { return box_->currentIndex() == 0 ? stateLabel_->text() : QString(); }

void VoidReasonsTab::showState() {
  // takeAt hands over the layout item but not its widget, so each is disposed of separately. The
  // closing stretch is an item without a widget.
  while (QLayoutItem* item = listLayout_->takeAt(0)) {
    // A row may be the one whose tap is being handled: it goes once that is over.
    if (QWidget* w = item->widget()) {
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
    delete item;
  }
  if (reasons_.isEmpty()) {
    stateLabel_->setText(companyLabel(QStringLiteral("void_reasons_empty")));
    box_->setCurrentIndex(0);
    return;
  }
  const bool phone = AppAdaptive::isMobile(this);
  for (const VoidReason& r : reasons_) {
    auto* row = new VoidReasonRow(r, r.id == selectedId_, phone, listHolder_);
    connect(row, &VoidReasonRow::tapped, this, &VoidReasonsTab::selectRequested);
    listLayout_->addWidget(row);
    auto* divider = new QWidget(listHolder_);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:#DCDCDC"));
    listLayout_->addWidget(divider);
  }
  // The stretch takes the spare height and keeps a short list at the top. Three reasons make seven
  // items, three rows, three dividers and this one, and the loop above removes them all on the
  // next rebuild.
  listLayout_->addStretch(1);
  box_->setCurrentIndex(2);
}

void VoidReasonsTab::addReason() {
  const QString text = input_->text();
  // Trimming serves only this test; the text goes to the notifier as typed.
  if (text.trimmed().isEmpty()) return;
  VoidReasonsNotifier& notifier = container_.notifier(voidReasonsProvider);
  try {
    notifier.add(text);
  } catch (...) {
    // Returning before the clear leaves the typed text in the field for another try.
    showApiErrorNotification(this, std::current_exception());
    return;
  }
  input_->clear();
  // add has finished by now, so this read sees the new list, and with the newest reason first its
  // head is the one just added.
  if (const auto list = container_.read(voidReasonsProvider).valueOrNull(); list && !list->isEmpty()) {
    Q_EMIT selectRequested(list->first().id);
  }
}

}  // namespace orvo
