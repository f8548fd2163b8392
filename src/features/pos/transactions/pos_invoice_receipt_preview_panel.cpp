/*
 * Shows how a receipt prints, as a panel with a fixed header and an exchangeable body, and as a
 * phone sheet that hosts this panel. The owner passes a preview state to setState, which picks a
 * spinner, an error with a retry button, the receipt or an empty note, and calls rebuildBody only
 * when the picture would differ. The panel reports close and retry through callbacks and fetches
 * nothing. The sheet is such an owner: it keeps its own state, loads the preview in a coroutine
 * and passes each change to the panel. The sheet may be closed while a load runs, so the coroutine
 * checks that it still exists before writing the answer.
 */
#include "features/pos/transactions/pos_invoice_receipt_preview_panel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/layout/app_ui_zoom.h"
#include "core/printing/pos_template_sections_preview.h"
#include "core/printing/printer_facade.h"
#include "core/printing/thermal_paper_width.h"
#include "core/providers/printing_providers.h"
#include "core/widgets/pos_template_html_preview.h"
#include "core/widgets/pos_blurred_dialog.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/transactions/invoice_receipt_preview.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/provider_container.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/elided_label.h"
#include "platform/ui/look_icon.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/pos_blur_scrim.h"

namespace orvo {

// The paper width is read once, while the widget is built; a widget already on screen keeps the
// width it was built with.
QWidget* buildPosTemplatePreviewContent(const PosTemplatePreview& preview, ProviderContainer& container,
                                        QWidget* parent) {
  const int paperMm = thermal_paper_width::widthMm(container.read(printerFacadeProvider)->paperWidth());
  const QString html = preview.html.value_or(QString());
  const bool noItems = preview.sections.empty() && preview.blocks.empty();
  // Without sections and blocks the HTML is all there is, and fewer than 21 characters after
  // trimming count as nothing to show: 20 characters give the empty note, 21 are drawn.
  if (noItems && html.trimmed().size() < 21) {
    QLabel* empty = dialogLabel(orvo::tr(QStringLiteral("pos.transactions.preview_empty")), 13, QFont::Normal, "muted", parent);
    empty->setObjectName(QStringLiteral("previewEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    return empty;
  }
  // With no items the HTML is drawn even when it is not the preferred form. When there are items,
  // it must be both preferred and present, else the items are drawn. The stretches on both sides
  // keep the paper in the middle.
  if (noItems || (preview.preferHtmlPreview() && preview.html)) {
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(new PosTemplateHtmlPreview(html, paperMm, true, holder));
    row->addStretch(1);
    return holder;
  }
  auto* sections = new PosTemplateSectionsPreview(preview.renderItems(), paperMm, false, {}, true, parent);
  sections->setObjectName(QStringLiteral("previewSections"));
  return sections;
}

// Builds the header once and leaves the body host empty: body_ stays at none until the first
// setState. The retry callback is kept as a member because its button is made anew with each error
// body, while the close button lives as long as the panel and its connection can own the close
// callback.
PosInvoiceReceiptPreviewPanel::PosInvoiceReceiptPreviewPanel(ProviderContainer& container, bool modern,
                                                             std::function<void()> onClose,
                                                             std::function<void()> onRetry, QWidget* parent)
    : QFrame(parent), container_(&container), modern_(modern), onRetry_(std::move(onRetry)) {
  setObjectName(QStringLiteral("receiptPreviewPanel"));
  setProperty("surface", QStringLiteral("previewPane"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QFrame(this);
  header->setProperty("surface", QStringLiteral("invoicesBar"));
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(12, modern ? 10 : 8, 8, modern ? 10 : 8);
  headerRow->setSpacing(8);
  headerRow->addWidget(new LookIcon(LineIcon::eye, modern ? &ColorTokens::primary : &ColorTokens::muted, 18, header));
  auto* title = new ElidedLabel(QString(), header);
  AppUiZoom::setFontPx(title, modern ? 13 : 14, QFont::DemiBold);
  title->setProperty("role", QStringLiteral("title"));
  title->setObjectName(QStringLiteral("previewTitle"));
  title_ = title;
  headerRow->addWidget(title, 1);
  IconPushButton* close = dialogCloseButton(QStringLiteral("previewClose"), 16, 30, header);
  connect(close, &QPushButton::clicked, this, [onClose = std::move(onClose)] {
    if (onClose) onClose();
  });
  headerRow->addWidget(close);
  column->addWidget(header);

  bodyHost_ = new QWidget(this);
  auto* bodyLayout = new QVBoxLayout(bodyHost_);
  bodyLayout->setContentsMargins(8, 8, 8, 8);
  column->addWidget(bodyHost_, 1);
  title_->setText(orvo::tr(QStringLiteral("pos.transactions.preview_title")));
}

// Stores the new state before choosing the body, because rebuildBody reads state_. The old state
// is copied first, since the check for an unchanged body needs both. The title is handled apart
// from the body, so a new title alone does not redraw the receipt.
void PosInvoiceReceiptPreviewPanel::setState(const InvoicePreviewState& state) {
  const bool first = !stateSet_;
  stateSet_ = true;
  const bool titleChanged = first || state.title != state_.title;
  const InvoicePreviewState before = state_;
  state_ = state;
  if (titleChanged) {
    title_->setText(state.title && !state.title->isEmpty() ? *state.title : orvo::tr(QStringLiteral("pos.transactions.preview_title")));
  }
  // A preview already held wins over both loading and error, so a reload keeps the receipt on
  // screen. Without a preview, loading wins over an error. Whatever is left, such as a preview
  // without content, ends as the empty note.
  Body next = Body::empty;
  if (state.loading && !state.preview) {
    next = Body::spinner;
  } else if (state.error && !state.preview) {
    next = Body::error;
  } else if (state.preview && state.preview->hasContent()) {
    next = Body::content;
  }
  // Spinner and empty note carry no data, so the same kind means the same picture, and a running
  // spinner is not restarted. An error also needs the same text, and a receipt the same preview
  // and invoice. The phone sheet relies on this: it sets a loading state when built and again when
  // its load starts, and the second call stops here.
  const bool same = !first && next == body_ &&
                    (next == Body::spinner || next == Body::empty ||
                     (next == Body::error && before.error == state.error) ||
                     (next == Body::content && before.preview == state.preview && before.invoiceId == state.invoiceId));
  if (same) return;
  body_ = next;
  rebuildBody();
}

void PosInvoiceReceiptPreviewPanel::rebuildBody() {
  // The click on the retry button can lead back here while that button is still handling it, so
  // the old body is hidden at once but destroyed only when control returns to the event loop.
  // Until then the layout skips it as a hidden widget.
  if (bodyWidget_) {
    bodyWidget_->hide();
    bodyWidget_->deleteLater();
    bodyWidget_ = nullptr;
  }
  auto* layout = static_cast<QVBoxLayout*>(bodyHost_->layout());
  const ColorTokens colours = tokensOf(this).colors;
  switch (body_) {
    // There is no widget for this value, so it must leave before the code below the switch uses
    // bodyWidget_.
    case Body::none:
      return;
    case Body::spinner: {
      auto* holder = new QWidget(bodyHost_);
      holder->setObjectName(QStringLiteral("previewLoading"));
      auto* centre = new QVBoxLayout(holder);
      centre->addStretch(1);
      centre->addWidget(new BusySpinner(22, colours.primary, 2.5, holder), 0, Qt::AlignCenter);
      centre->addStretch(1);
      bodyWidget_ = holder;
      break;
    }
    case Body::error: {
      auto* holder = new QWidget(bodyHost_);
      auto* centre = new QVBoxLayout(holder);
      centre->addStretch(1);
      QLabel* text = dialogLabel(state_.error.value_or(QString()), modern_ ? 12 : 13, QFont::Normal,
                                 modern_ ? "muted" : "error", holder);
      text->setObjectName(QStringLiteral("previewError"));
      text->setAlignment(Qt::AlignCenter);
      text->setWordWrap(true);
      centre->addWidget(text);
      auto* retry = new QPushButton(orvo::tr(QStringLiteral("common.retry")), holder);
      retry->setObjectName(QStringLiteral("previewRetry"));
      connect(retry, &QPushButton::clicked, this, [this] {
        if (onRetry_) onRetry_();
      });
      centre->addWidget(retry, 0, Qt::AlignCenter);
      centre->addStretch(1);
      bodyWidget_ = holder;
      break;
    }
    case Body::content: {
      // setState picks the content body only when a preview is present, which is what allows the
      // dereference here.
      bodyWidget_ = buildPosTemplatePreviewContent(*state_.preview, *container_, bodyHost_);
      // The receipt as it prints, whatever the reading direction of the screen.
      bodyWidget_->setLayoutDirection(Qt::LeftToRight);
      // The section view and the empty note bring their own names; the holder around the HTML has
      // none and gets this one.
      if (bodyWidget_->objectName().isEmpty()) bodyWidget_->setObjectName(QStringLiteral("previewContent"));
      break;
    }
    case Body::empty: {
      QLabel* empty = dialogLabel(orvo::tr(QStringLiteral("pos.transactions.preview_empty")), 13, QFont::Normal, "muted", bodyHost_);
      empty->setObjectName(QStringLiteral("previewEmpty"));
      empty->setAlignment(Qt::AlignCenter);
      bodyWidget_ = empty;
      break;
    }
  }
  layout->addWidget(bodyWidget_, 1);
  // A child made after its parent is on screen starts out unseen, so it is shown explicitly.
  bodyWidget_->show();
}

namespace {

// The phone sheet: rises from the bottom over a see-through backdrop, 92 % of the height at first; its
// grip drags it between 50 % and 96 %.
class MobilePreviewSheet : public QWidget {
public:
  // Starts in the loading state so that the spinner is there from the first paint. The retry
  // callback may hold a plain this because the panel is a descendant of the sheet, whereas the
  // shell is held by a QPointer and checked before it is told to finish.
  MobilePreviewSheet(PosBlurredDialogShell& shell, ProviderContainer& container, QString invoiceId, QString title)
      : shell_(&shell), container_(&container), invoiceId_(std::move(invoiceId)) {
    setObjectName(QStringLiteral("mobilePreviewSheet"));
    sheet_ = new QFrame(this);
    sheet_->setProperty("dialogCard", QStringLiteral("sheet"));
    auto* column = new QVBoxLayout(sheet_);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(0);
    grip_ = new QFrame(sheet_);
    grip_->setObjectName(QStringLiteral("sheetGrip"));
    grip_->setProperty("role", QStringLiteral("rule"));
    grip_->setFixedSize(40, 4);
    grip_->setCursor(Qt::SizeVerCursor);
    grip_->installEventFilter(this);
    column->addWidget(grip_, 0, Qt::AlignHCenter);
    column->addSpacing(4);
    QPointer<PosBlurredDialogShell> closing(&shell);
    panel_ = new PosInvoiceReceiptPreviewPanel(
        container, false,
        [closing] {
          if (closing) closing->finish(true);
        },
        [this] { load(); }, sheet_);
    state_.invoiceId = invoiceId_;
    state_.title = std::move(title);
    state_.loading = true;
    panel_->setState(state_);
    column->addWidget(panel_, 1);
    // Runs from the event loop, after the constructor has returned; with the sheet as context, the
    // call is dropped if the sheet is destroyed first.
    QTimer::singleShot(0, this, [this] { load(); });
  }

  qreal fraction() const { return fraction_; }

protected:
  void resizeEvent(QResizeEvent*) override { place(); }
  // The sheet widget also covers the area around the card, so it handles the tap outside itself;
  // the dialog's own barrier is switched off below. Releases inside the card are ruled out by its
  // geometry, and those on the grip are consumed by the event filter.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && !sheet_->geometry().contains(event->position().toPoint())) {
      shell_->dismiss();
    }
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != grip_) return false;
    if (event->type() == QEvent::MouseButtonPress) {
      dragging_ = true;
      return true;
    }
    if (event->type() == QEvent::MouseMove && dragging_ && height() > 0) {
      const auto* move = static_cast<QMouseEvent*>(event);
      // The grip moves with the card during the drag, so the pointer is measured against the whole
      // sheet widget and not against the grip.
      const int y = mapFromGlobal(move->globalPosition().toPoint()).y();
      // The card's top edge follows the pointer. At a height of 800 and y = 200 the fraction is 1
      // − 200 / 800 = 0.75, a card 600 high; y = 0 would give 1.0 and is held at 0.96.
      fraction_ = std::clamp(1.0 - static_cast<qreal>(y) / height(), 0.5, 0.96);
      place();
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      dragging_ = false;
      return true;
    }
    return false;
  }

private:
  // Anchors the card to the bottom at full width. Because the fraction is stored and not the
  // pixels, a resize keeps the proportion the user dragged to.
  void place() {
    const int h = static_cast<int>(height() * fraction_);
    sheet_->setGeometry(0, height() - h, width(), h);
  }

  // Clearing the error turns the error body into the spinner. Loads do not overlap, because the
  // retry button exists only in the error body, which appears after a load has ended.
  void load() {
    state_.loading = true;
    state_.error.reset();
    panel_->setState(state_);
    spawn(container_, [&] { return loadInto(QPointer<MobilePreviewSheet>(this), container_, invoiceId_); },
          "transactions.preview_sheet");
  }

  // Static and with its arguments by value, so that nothing in the suspended coroutine hangs on
  // the sheet's members. The container is a plain pointer and must outlive the load.
  static QCoro::Task<> loadInto(QPointer<MobilePreviewSheet> self, ProviderContainer* container, QString invoiceId) {
    auto loading = loadInvoiceReceiptPreview(*container, invoiceId);
    const InvoiceReceiptPreviewAnswer answer = co_await std::move(loading);
    if (!self) co_return;
    // All three fields change before the single setState, so the panel goes straight from the
    // spinner to its final body; an answer with neither preview nor error shows the empty note.
    self->state_.preview = answer.preview;
    self->state_.error = answer.error;
    self->state_.loading = false;
    self->panel_->setState(self->state_);
  }

  PosBlurredDialogShell* shell_;
  ProviderContainer* container_;
  QString invoiceId_;
  QFrame* sheet_;
  QFrame* grip_;
  PosInvoiceReceiptPreviewPanel* panel_;
  InvoicePreviewState state_;
  qreal fraction_ = 0.92;
  bool dragging_ = false;
};

}  // namespace

QCoro::Task<> showPosMobileReceiptPreviewSheet(const QWidget* context, ProviderContainer& container, QString invoiceId,
                                               QString title) {
  // The id and title are captured by copy, the container by reference, so the container must live
  // until the dialog has closed. The scrim is hidden to keep the page behind the sheet visible.
  PosDialogBuilder builder = [&container, invoiceId, title](PosBlurredDialogShell& shell) -> QWidget* {
    shell.scrim()->hide();
    return new MobilePreviewSheet(shell, container, invoiceId, title);
  };
  // The child is not centred because the sheet places its own card. The bool result is dropped:
  // callers learn only that the sheet has closed.
  auto showing = showPosBlurredDialog<bool>(context, std::move(builder),
                                           PosDialogOptions{.barrierDismissible = false, .centerChild = false});
  co_await std::move(showing);
}

}  // namespace orvo
