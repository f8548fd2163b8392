/*
 * Draws the receipt template picker: a searchable list of templates with a preview of one of them
 * beside it, or below it on phones. Drawing is nested, and each level replaces the widgets under
 * it: render builds the frame and search row, renderContent the list or its loading, error or
 * empty state, and renderPreview the preview panel. Two ids run side by side: selectedId_ marks
 * the chosen row and changes through setSelectedId, while previewId_ follows the last preview
 * asked for. Choosing a row reports the id through onChange_ and loads its preview, but leaves the
 * mark to setSelectedId. Answers that arrive late are checked against the tab's life and the last
 * requested id before they touch any state.
 */
#include "features/settings/views/print_templates_tab.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

#include "core/layout/app_adaptive.h"
#include "core/printing/pos_template_sections_preview.h"
#include "core/printing/printer_facade.h"
#include "core/printing/thermal_paper_width.h"
#include "core/providers/global_providers.h"
#include "core/providers/pos_templates_api_provider.h"
#include "core/providers/printing_providers.h"
#include "core/services/pos_templates_api.h"
#include "core/services/session_storage.h"
#include "core/settings/providers/print_templates_provider.h"
#include "core/utils/api_json.h"
#include "core/widgets/pos_template_html_preview.h"
#include "features/settings/widgets/settings_controls.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/busy_spinner.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/tappable_frame.h"

namespace orvo {

namespace {

// Outside text, shown as it is and lined up with the start edge of the page whatever its own direction.
QLabel* plainLabel(const QString& text, qreal px, QFont::Weight weight, const char* role, QWidget* parent) {
  QLabel* label = settingsLabel(text, px, weight, role, parent);
  // Names and descriptions come from outside, so a tag in them has to show as characters and not
  // be read as rich text.
  label->setTextFormat(Qt::PlainText);
  // AlignAbsolute stops Qt from mirroring left and right in a right-to-left layout, so the side is
  // picked here from the parent's direction. Without the flag the right alignment chosen for such
  // a page would be flipped back to the left.
  label->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter | (parent->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft));
  return label;
}

QLabel* centredNote(const QString& text, const char* name, const char* role, QWidget* parent) {
  QLabel* label = plainLabel(text, 13, QFont::Normal, role, parent);
  label->setObjectName(QString::fromLatin1(name));
  // Replaces the start-edge alignment that plainLabel has just set.
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// A box painted with a fill and a 1-pixel border (the template tiles and their badges).
class PaintedBox : public TappableFrame {
public:
  PaintedBox(QColor fill, QColor border, qreal radius, QWidget* parent)
      : TappableFrame(parent), fill_(fill), border_(border), radius_(radius) {}

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border_, 1));
    painter.setBrush(fill_);
    // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the whole border inside
    // the widget. For a box 100 wide the path runs from 0.5 to 99.5 and the line covers 0 to 100;
    // without the inset its outer half would be clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
  }

private:
  QColor fill_;
  QColor border_;
  qreal radius_;
};

// A label in the badge colour on a fill of it at 8 %, with a border of it at 35 %.
QWidget* badge(const QString& text, const QColor& colour, QWidget* parent) {
  QColor fill = colour;
  fill.setAlphaF(0.08);
  QColor border = colour;
  border.setAlphaF(0.35);
  auto* box = new PaintedBox(fill, border, 4, parent);
  box->setObjectName(QStringLiteral("templateBadge"));
  auto* line = new QHBoxLayout(box);
  line->setContentsMargins(6, 1, 6, 1);
  QLabel* label = plainLabel(text, 10, QFont::DemiBold, nullptr, box);
  label->setWordWrap(false);
  // The colour goes in through the label's own palette, as the label was made without a role.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  line->addWidget(label);
  return box;
}

// The text as it fits `lines` lines of `width`: whole when it fits, else its first lines as they wrap and
// the last one cut with "…".
QString cappedText(const QString& text, const QFont& font, int width, int lines) {
  // Before layout a label may have no width yet; the text is then handed back uncut, since nothing
  // can be measured against it.
  if (width <= 0 || text.isEmpty()) return text;
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QList<QTextLine> made;
  layout.beginLayout();
  // Collects at most one line more than allowed, which is enough to know that the text overflows
  // without laying out a long text to its end. With lines = 2 the loop stops once three lines are
  // made.
  for (QTextLine line = layout.createLine(); line.isValid() && made.size() <= lines; line = layout.createLine()) {
    line.setLineWidth(width);
    made << line;
  }
  layout.endLayout();
  if (made.size() <= lines) return text;
  QStringList shown;
  for (int i = 0; i < lines - 1; ++i) shown << text.mid(made[i].textStart(), made[i].textLength()).trimmed();
  // Everything from the start of the last allowed line to the end of the text goes into the cut,
  // not just that one wrapped line, so elidedText sees that it is too long and adds the mark.
  // simplified() turns line breaks into spaces, so the result stays on one line.
  const QString rest = text.mid(made[lines - 1].textStart()).simplified();
  shown << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
  return shown.join(QLatin1Char('\n'));
}

// Keeps a wrapping label to `lines` lines at whatever width it gets, the last one cut with "…"; the whole
// text is the tooltip.
class LineCap : public QObject {
public:
  // The label is the parent, so the cap is freed with it and callers need not keep the pointer.
  // The label's text is copied here, so it must be set before the cap is made; a text set on the
  // label later would be overwritten at the next resize that changes the cut.
  LineCap(QLabel* label, int lines) : QObject(label), label_(label), text_(label->text()), lines_(lines) {
    label->setToolTip(text_);
    label->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == label_ && event->type() == QEvent::Resize) {
      // Each cut starts from the full text, not from what the label shows, so a label that grows
      // wider gets its words back.
      const QString shown = cappedText(text_, label_->font(), label_->contentsRect().width(), lines_);
      // Setting a text makes the label lay itself out again, which can bring another resize, so an
      // unchanged result is not set.
      if (shown != label_->text()) label_->setText(shown);
    }
    // The event is only observed; returning true would keep the resize from the label.
    return false;
  }

private:
  QLabel* label_;
  QString text_;
  int lines_;
};

const QColor kAccent(0x00, 0xA1, 0xE4);
const QColor kSelectedFill(0xF0, 0xF7, 0xFF);

}  // namespace

PrintTemplatesTab::PrintTemplatesTab(ProviderContainer& container, std::optional<QString> selectedId,
                                     std::function<void(QString)> onChange, QWidget* parent)
    : QWidget(parent),
      container_(container),
      selectedId_(std::move(selectedId)),
      onChange_(std::move(onChange)),
      modern_(SettingsModernScope::isActive(parent)),
      consumer_(this, container) {
  setObjectName(QStringLiteral("printTemplatesTab"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  // A change of session can add or take away the company or branch, which decides between the note
  // and the list, so the whole frame is drawn again.
  consumer_.watch(sessionStorageProvider, [this](const std::shared_ptr<SessionStorage>&) { render(); });
  // The lambda reads selectedId_ when it runs, so an id set between construction and that moment
  // is the one loaded.
  afterFirstFrame(this, [this] { loadPreview(selectedId_); });
}

// Both ids have to be present and not empty: a company with an empty branch id counts as no
// tenant.
bool PrintTemplatesTab::hasTenant() const {
  const std::shared_ptr<SessionStorage> session = container_.read(sessionStorageProvider);
  const std::optional<QString> companyId = session->companyId();
  const std::optional<QString> branchId = session->branchId();
  return companyId && branchId && !companyId->isEmpty() && !branchId->isEmpty();
}

// Gives an empty list while no value is there, so callers can search it without looking at the
// loading or error state first.
QList<PosTemplate> PrintTemplatesTab::currentList() const {
  return templates_.valueOrNull().value_or(QList<PosTemplate>());
}

// An unset id and an id that is not in the list both give nullopt, so a selection whose template
// has gone is drawn as no template. With duplicate ids the first entry wins.
std::optional<PosTemplate> PrintTemplatesTab::findTemplate(const QList<PosTemplate>& list,
                                                           const std::optional<QString>& id) {
  if (!id) return std::nullopt;
  for (const PosTemplate& entry : list) {
    if (entry.id == *id) return entry;
  }
  return std::nullopt;
}

// Missing parts are left out together with their separator: type "Receipt", width 80 and code "R1"
// give "Receipt · 80 mm · R1", and without a width "Receipt · R1".
QString PrintTemplatesTab::subtitleOf(const PosTemplate& entry) {
  QStringList parts;
  const QString type = entry.displayType();
  if (!type.isEmpty()) parts << type;
  if (entry.paperWidth) parts << QString::number(*entry.paperWidth) + QStringLiteral(" mm");
  if (!entry.code.isEmpty()) parts << entry.code;
  return parts.join(QStringLiteral(" · "));
}

// ---- state -----------------------------------------------------------------------------------------

void PrintTemplatesTab::setSelectedId(const std::optional<QString>& id) {
  // The settings view passes the id on every change of its draft, also when another setting
  // changed; without this check each one would rebuild the list and load the preview again.
  if (id == selectedId_) return;
  // Has to be stored before renderContent, because buildRow reads it to mark the chosen row.
  selectedId_ = id;
  renderContent();
  loadPreview(id);
}

void PrintTemplatesTab::loadPreview(const std::optional<QString>& id) {
  // The panel previews the template asked for last, chosen or only looked at (its eye).
  previewId_ = id;
  if (!id || id->isEmpty()) {
    preview_.reset();
    previewError_.reset();
    // With no requested id, an answer still on its way matches nothing and is dropped in
    // runLoadPreview, so it cannot fill the panel that was just cleared.
    requestedId_.reset();
    previewLoading_ = false;
    renderPreview();
    return;
  }
  // A preview already shown stays while the next one loads.
  previewLoading_ = true;
  previewError_.reset();
  // Set before the request starts, as runLoadPreview compares its own id with this one when the
  // answer comes.
  requestedId_ = *id;
  renderPreview();
  spawn(this, [&] { return runLoadPreview(*id); }, "settings templates preview");
}

// The id is taken by value so that the coroutine keeps its own copy across the wait, when the
// caller's string may have changed or gone.
QCoro::Task<> PrintTemplatesTab::runLoadPreview(QString id) {
  // The tab can be destroyed during the wait. After it, members are reached only through this
  // pointer and only once it has been checked; until then the outcome stays in locals.
  QPointer<PrintTemplatesTab> self(this);
  const std::shared_ptr<PosTemplatesApi> api = container_.read(posTemplatesApiProvider);
  std::optional<PosTemplatePreview> answer;
  QString failure;
  try {
    answer = co_await api->fetchTemplatePreview(id);
  } catch (...) {
    failure = ApiJson::messageFor(std::current_exception());
  }
  // Only the answer for the template asked for last is shown.
  if (!self || self->requestedId_ != id) co_return;
  if (answer) {
    self->preview_ = std::move(answer);
  } else {
    // The old preview has to go here, because buildPreviewBody shows the error only when there is
    // no preview to show.
    self->preview_.reset();
    self->previewError_ = failure;
  }
  self->previewLoading_ = false;
  self->renderPreview();
}

void PrintTemplatesTab::selectTemplate(const PosTemplate& entry) {
  // Covers the radio button and the tile alike. A disabled template can still be previewed, since
  // the eye button calls loadPreview directly.
  if (!entry.isActive) return;
  if (onChange_) onChange_(entry.id);
  loadPreview(entry.id);
}

void PrintTemplatesTab::reload() {
  // The return key in the search field can ask again while a refresh runs; that request is
  // ignored, not queued.
  if (reloading_) return;
  spawn(this, [&] { return runReload(); }, "settings templates reload");
}

QCoro::Task<> PrintTemplatesTab::runReload() {
  QPointer<PrintTemplatesTab> self(this);
  ProviderContainer* container = &container_;
  reloading_ = true;
  // Draws the spinner in place of the refresh button. render also makes a new search field with
  // the typed text in it, so the next line reads the new field, or an empty text when no company
  // and branch are chosen.
  render();
  const QString search = search_ ? search_->text() : QString();
  std::exception_ptr failure;
  try {
    // The list belongs to its provider, which outlives this tab: the refresh runs to its end when the tab
    // goes meanwhile, so that the list is not left loading; only this tab's wait for it goes.
    auto refreshing =
        startOwned(*container, [&] { return container->notifier(printTemplatesProvider).refresh(search); });
    co_await std::move(refreshing);
    if (self) {
      // The panel returns to the chosen template, even when another one was being looked at, and
      // its content is fetched anew. After a failed refresh this step is skipped.
      self->loadPreview(self->selectedId_);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // Reset on success and on failure alike; if it stayed set, reload would ignore every later
  // request.
  reloading_ = false;
  render();
  // Passed on only after the tab is usable again, so that the failure still reaches whoever runs
  // this task.
  if (failure) std::rethrow_exception(failure);
}

// ---- drawing ---------------------------------------------------------------------------------------

void PrintTemplatesTab::render() {
  // Read before the old frame goes, so that a redraw in the middle of typing does not lose the
  // search text.
  const QString typed = search_ ? search_->text() : QString();
  if (frame_) {
    frame_->hide();
    // render can be reached from a signal of a widget inside this frame, such as the return key in
    // the search field, so the frame is hidden now and deleted only when control is back in the
    // event loop.
    frame_->deleteLater();
  }
  frame_ = new QWidget(this);
  // These point into the frame that is going away. A null search_ also tells renderContent that
  // there is no place for a list, which is the lasting state while no tenant is chosen.
  content_ = nullptr;
  previewHolder_ = nullptr;
  search_ = nullptr;
  auto* column = new QVBoxLayout(frame_);
  column->setContentsMargins(0, 4, 0, 0);
  column->setSpacing(8);
  column_->addWidget(frame_, 1);
  frame_->show();
  if (!hasTenant()) {
    column->addWidget(centredNote(orvo::tr(QStringLiteral("settings.branch_ops.select_tenant")), "templatesNoTenant",
                                  "muted", frame_), 1);
    return;
  }
  // The list's state, once a company and a branch are chosen.
  if (!watchingList_) {
    // render runs many times, but the list is to be watched once; otherwise each redraw would add
    // one more callback. Should the callback come before the search field below exists,
    // renderContent returns early and the call at the end of render draws the list.
    watchingList_ = true;
    consumer_.watch(printTemplatesProvider, [this](const AsyncValue<QList<PosTemplate>>& templates) {
      templates_ = templates;
      renderContent();
    });
  }

  auto* searchRow = new QHBoxLayout();
  searchRow->setSpacing(6);
  search_ = new QLineEdit(typed, frame_);
  search_->setObjectName(QStringLiteral("templatesSearch"));
  settingsInputDecoration(search_, orvo::tr(QStringLiteral("settings.print.templates_search")));
  search_->addAction(lineIconSet(LineIcon::search, tokensOf(this).colors.muted, 16), QLineEdit::LeadingPosition);
  QFont small = search_->font();
  small.setPixelSize(13);
  search_->setFont(small);
  connect(search_, &QLineEdit::returnPressed, this, [this] { reload(); });
  searchRow->addWidget(search_, 1);
  if (reloading_) {
    auto* ring = new BusySpinner(16, tokensOf(this).colors.primary, 2.0, frame_);
    ring->setObjectName(QStringLiteral("templatesReloading"));
    ring->setFixedSize(32, 32);
    searchRow->addWidget(ring);
  } else {
    auto* refresh = new SettingsGhostIconButton(LineIcon::refresh, orvo::tr(QStringLiteral("settings.print.templates_refresh")),
                                                [this] { reload(); }, frame_);
    refresh->setObjectName(QStringLiteral("templatesRefresh"));
    searchRow->addWidget(refresh);
  }
  column->addLayout(searchRow);
  QLabel* hint = plainLabel(orvo::tr(QStringLiteral("settings.print.templates_hint")), 12, QFont::Normal, "muted", frame_);
  column->addWidget(hint);
  auto* holder = new QWidget(frame_);
  holder->setObjectName(QStringLiteral("templatesContentHolder"));
  auto* holderLayout = new QVBoxLayout(holder);
  holderLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(holder, 1);
  renderContent();
}

void PrintTemplatesTab::renderContent() {
  // Without a tenant the frame holds only the note, so a list that arrives then is stored in
  // templates_ but not drawn.
  if (!frame_ || !search_) return;
  QWidget* holder = frame_->findChild<QWidget*>(QStringLiteral("templatesContentHolder"));
  if (!holder) return;
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  // Both widgets live inside the old content. Clearing the pointers keeps renderPreview from
  // adding to a holder that is about to be deleted.
  previewHolder_ = nullptr;
  previewPanel_ = nullptr;
  content_ = new QWidget(holder);
  content_->setObjectName(QStringLiteral("templatesContent"));
  holder->layout()->addWidget(content_);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  const ColorTokens colors = tokensOf(this).colors;
  // Loading is tested before the error, so a retry shows the ring and not the message of the
  // attempt before.
  if (templates_.isLoading() && !templates_.hasValue() && !templates_.hasError()) {
    auto* ring = new BusySpinner(24, colors.primary, 2.5, content_);
    ring->setObjectName(QStringLiteral("templatesLoading"));
    column->addWidget(ring, 1, Qt::AlignCenter);
  } else if (templates_.isLoading()) {
    // A reload shows its loading state in place of the list.
    auto* ring = new BusySpinner(24, colors.primary, 2.5, content_);
    ring->setObjectName(QStringLiteral("templatesLoading"));
    column->addWidget(ring, 1, Qt::AlignCenter);
  } else if (templates_.hasError()) {
    column->addStretch(1);
    QLabel* error = centredNote(ApiJson::messageFor(templates_.error()), "templatesError", "error", content_);
    column->addWidget(error);
    auto* retry = new SettingsButton(SettingsButton::Kind::outline, orvo::tr(QStringLiteral("settings.print.templates_refresh")),
                                     std::nullopt, [this] { reload(); }, content_);
    retry->setObjectName(QStringLiteral("templatesRetry"));
    column->addWidget(retry, 0, Qt::AlignCenter);
    column->addStretch(1);
  } else {
    const QList<PosTemplate> list = currentList();
    if (list.isEmpty()) {
      column->addWidget(centredNote(orvo::tr(QStringLiteral("settings.print.templates_empty")), "templatesEmpty", "muted",
                                    content_), 1);
    } else {
      const std::optional<PosTemplate> selected = findTemplate(list, previewId_);
      if (AppAdaptive::isMobile(this)) {
        // One page: the list, a divider, the preview as tall as its content.
        auto* scroll = new QScrollArea(content_);
        scroll->setObjectName(QStringLiteral("templatesPage"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* page = new QWidget(scroll);
        auto* pageColumn = new QVBoxLayout(page);
        pageColumn->setContentsMargins(0, 0, 0, 24);
        pageColumn->addWidget(buildList(list, page));
        pageColumn->addWidget(dialogRule(Qt::Horizontal, page));
        previewHolder_ = new QWidget(page);
        // The layout installs itself on the holder; renderPreview later reaches it through
        // layout() to put the panel in.
        new QVBoxLayout(previewHolder_);
        previewHolder_->layout()->setContentsMargins(0, 0, 0, 0);
        pageColumn->addWidget(previewHolder_);
        pageColumn->addStretch(1);
        scroll->setWidget(page);
        column->addWidget(scroll, 1);
      } else {
        auto* split = new QHBoxLayout();
        split->setSpacing(0);
        auto* scroll = new QScrollArea(content_);
        scroll->setObjectName(QStringLiteral("templatesListScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* listPage = new QWidget(scroll);
        auto* listColumn = new QVBoxLayout(listPage);
        listColumn->setContentsMargins(0, 0, 8, 0);
        listColumn->addWidget(buildList(list, listPage));
        listColumn->addStretch(1);
        scroll->setWidget(listPage);
        // List and preview share the width 5 to 4: of 900 pixels the list gets about 500 and the
        // preview about 400.
        split->addWidget(scroll, 5);
        split->addWidget(dialogRule(Qt::Vertical, content_));
        previewHolder_ = new QWidget(content_);
        new QVBoxLayout(previewHolder_);
        previewHolder_->layout()->setContentsMargins(0, 0, 0, 0);
        split->addWidget(previewHolder_, 4);
        column->addLayout(split, 1);
      }
      // The holder made above is still empty; this fills it from the preview state, which outlives
      // the redraw.
      renderPreview();
    }
  }
  content_->show();
}

void PrintTemplatesTab::renderPreview() {
  // There is no holder while the list is loading, failed, empty or without a tenant. The preview
  // state is kept in the members and drawn when renderContent next builds a holder.
  if (!previewHolder_) return;
  if (previewPanel_) {
    previewPanel_->hide();
    // The refresh and retry buttons sit in this panel and their click leads here through
    // loadPreview, so the panel must not be deleted at once.
    previewPanel_->deleteLater();
  }
  const bool compact = AppAdaptive::isMobile(this);
  previewPanel_ = buildPreviewPanel(findTemplate(currentList(), previewId_), compact, previewHolder_);
  previewHolder_->layout()->addWidget(previewPanel_);
  previewPanel_->show();
}

QWidget* PrintTemplatesTab::buildList(const QList<PosTemplate>& list, QWidget* parent) {
  auto* holder = new QWidget(parent);
  holder->setObjectName(QStringLiteral("templatesList"));
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // Two passes put the active templates first and the disabled ones after them, each group in the
  // order of the list; a group with no entries gets no heading.
  for (const bool active : {true, false}) {
    QList<PosTemplate> part;
    for (const PosTemplate& entry : list) {
      if (entry.isActive == active) part.append(entry);
    }
    if (part.isEmpty()) continue;
    auto* section = new SettingsSection(
        orvo::tr(active ? QStringLiteral("settings.print.templates_active") : QStringLiteral("settings.print.templates_disabled")),
        {}, holder);
    for (const PosTemplate& entry : part) section->addWidget(buildRow(entry, section));
    column->addWidget(section);
  }
  return holder;
}

QWidget* PrintTemplatesTab::buildRow(const PosTemplate& entry, QWidget* parent) {
  // The mark follows the chosen id, not the previewed one, so looking at a template with the eye
  // leaves the marked row as it is.
  const bool selected = selectedId_ && entry.id == *selectedId_;
  const bool phone = AppAdaptive::isMobile(this);
  auto* tile = new PaintedBox(selected ? kSelectedFill : QColor(Qt::white),
                              selected ? kAccent : QColor(0xDD, 0xDD, 0xDD), modern_ ? 10 : 2, parent);
  tile->setObjectName(QStringLiteral("templateRow_") + entry.id);
  tile->setProperty("selectedRow", selected);
  tile->setTappable(entry.isActive);
  tile->setCursor(entry.isActive ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // The entry belongs to a list local to buildList, gone by the time of a tap, so the handlers
  // hold their own copy.
  const PosTemplate copy = entry;
  connect(tile, &TappableFrame::tapped, this, [this, copy] { selectTemplate(copy); });

  auto* row = new QHBoxLayout(tile);
  row->setContentsMargins(8, 8, 8, 8);
  row->setSpacing(8);
  auto* radio = new QRadioButton(tile);
  radio->setObjectName(QStringLiteral("templateRadio"));
  // The checked state comes from selectedId_ alone, not from Qt's grouping of sibling radio
  // buttons.
  radio->setAutoExclusive(false);
  radio->setChecked(selected);
  radio->setEnabled(entry.isActive);
  connect(radio, &QRadioButton::clicked, this, [this, copy, radio] {
    // The click has already checked the button by itself. It is put back to what selectedId_ says,
    // so the mark moves only when the choice is really taken over, and this comes first because
    // selectTemplate may lead to the rows being rebuilt.
    radio->setChecked(selectedId_ && *selectedId_ == copy.id);
    selectTemplate(copy);
  });
  row->addWidget(radio, 0, Qt::AlignTop);

  auto* middle = new QVBoxLayout();
  middle->setSpacing(3);
  QLabel* name = plainLabel(entry.name, 13, QFont::DemiBold, entry.isActive ? "title" : "muted", tile);
  name->setObjectName(QStringLiteral("templateName"));
  new LineCap(name, phone ? 3 : 2);
  middle->addWidget(name);
  if (entry.isDefault || !entry.isActive) {
    auto* badges = new QHBoxLayout();
    badges->setSpacing(6);
    if (entry.isDefault) badges->addWidget(badge(orvo::tr(QStringLiteral("settings.print.templates_default")), kAccent, tile));
    if (!entry.isActive) {
      badges->addWidget(badge(orvo::tr(QStringLiteral("settings.print.templates_inactive")), QColor(0x75, 0x75, 0x75), tile));
    }
    badges->addStretch(1);
    middle->addLayout(badges);
  }
  const QString subtitle = subtitleOf(entry);
  if (!subtitle.isEmpty()) {
    QLabel* line = plainLabel(subtitle, 11, QFont::Normal, "muted", tile);
    line->setObjectName(QStringLiteral("templateSubtitle"));
    middle->addWidget(line);
  }
  if (!entry.description.isEmpty()) {
    QLabel* description = plainLabel(entry.description, 11, QFont::Normal, "muted", tile);
    description->setObjectName(QStringLiteral("templateDescription"));
    new LineCap(description, phone ? 3 : 2);
    middle->addWidget(description);
  }
  row->addLayout(middle, 1);
  auto* eye = new IconPushButton(LineIcon::eye, &ColorTokens::primary, 18, {}, tile);
  eye->setObjectName(QStringLiteral("templatePreviewButton"));
  eye->setProperty("variant", QStringLiteral("ghost"));
  eye->setFixedSize(32, 32);
  // Qt shows a tooltip that looks like markup as rich text, so the translation is escaped.
  eye->setToolTip(orvo::tr(QStringLiteral("settings.print.templates_preview")).toHtmlEscaped());
  eye->setCursor(Qt::PointingHandCursor);
  const QString id = entry.id;
  connect(eye, &QPushButton::clicked, this, [this, id] { loadPreview(id); });
  row->addWidget(eye, 0, Qt::AlignTop);

  // The tile paints its border along its own edge, so the 8-pixel gap to the next row has to come
  // from a wrapper around it.
  auto* spaced = new QWidget(parent);
  auto* spacedColumn = new QVBoxLayout(spaced);
  spacedColumn->setContentsMargins(0, 0, 0, 8);
  spacedColumn->addWidget(tile);
  return spaced;
}

QWidget* PrintTemplatesTab::buildPreviewPanel(const std::optional<PosTemplate>& selected, bool compact, QWidget* parent) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QStringLiteral("templatePreviewPanel"));
  panel->setProperty("surface", QStringLiteral("previewPane"));
  panel->setAttribute(Qt::WA_StyledBackground, true);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(12, 10, 12, 10);
  column->setSpacing(6);
  auto* heading = new QHBoxLayout();
  heading->addWidget(plainLabel(orvo::tr(QStringLiteral("settings.print.templates_preview_title")), 13, QFont::DemiBold,
                                "title", panel),
                     1);
  if (selected) {
    // While a load runs the ring takes the button's place, so the same preview cannot be asked for
    // again from here. It is also the sign that a preview still shown below is the earlier one.
    if (previewLoading_) {
      auto* ring = new BusySpinner(16, tokensOf(this).colors.primary, 2.0, panel);
      ring->setObjectName(QStringLiteral("templatePreviewLoading"));
      heading->addWidget(ring);
    } else {
      const QString id = selected->id;
      auto* refresh = new SettingsGhostIconButton(LineIcon::refresh,
                                                  orvo::tr(QStringLiteral("settings.print.templates_preview_refresh")),
                                                  [this, id] { loadPreview(id); }, panel);
      refresh->setObjectName(QStringLiteral("templatePreviewRefresh"));
      heading->addWidget(refresh);
    }
  }
  column->addLayout(heading);
  if (selected) {
    QLabel* name = plainLabel(selected->name, 12, QFont::Normal, "muted", panel);
    name->setObjectName(QStringLiteral("templatePreviewName"));
    column->addWidget(name);
  }
  // On phones the page around the panel scrolls, so the body takes its natural height without a
  // scroll area of its own; beside the list it fills the panel and scrolls inside.
  column->addWidget(buildPreviewBody(selected, !compact, panel), compact ? 0 : 1);
  return panel;
}

// The order of the checks decides what is seen: no template, then loading or an error with nothing
// older to show, then the content. What is left, such as an answer without content, ends at the
// empty note.
QWidget* PrintTemplatesTab::buildPreviewBody(const std::optional<PosTemplate>& selected, bool embeddedScroll,
                                             QWidget* parent) {
  if (!selected) {
    return centredNote(orvo::tr(QStringLiteral("settings.print.templates_preview_select")), "templatePreviewSelect",
                       "muted", parent);
  }
  if (previewLoading_ && !preview_) {
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("templatePreviewSpinner"));
    auto* centre = new QVBoxLayout(holder);
    centre->addWidget(new BusySpinner(24, tokensOf(this).colors.primary, 2.5, holder), 1, Qt::AlignCenter);
    return holder;
  }
  if (previewError_ && !preview_) {
    auto* holder = new QWidget(parent);
    auto* centre = new QVBoxLayout(holder);
    centre->addStretch(1);
    QLabel* error = plainLabel(*previewError_, 12, QFont::Normal, "error", holder);
    error->setObjectName(QStringLiteral("templatePreviewError"));
    error->setAlignment(Qt::AlignCenter);
    centre->addWidget(error);
    const QString id = selected->id;
    auto* retry = new SettingsButton(SettingsButton::Kind::outline,
                                     orvo::tr(QStringLiteral("settings.print.templates_preview_refresh")), std::nullopt,
                                     [this, id] { loadPreview(id); }, holder);
    retry->setObjectName(QStringLiteral("templatePreviewRetry"));
    centre->addWidget(retry, 0, Qt::AlignCenter);
    centre->addStretch(1);
    return holder;
  }
  if (preview_ && preview_->hasContent()) {
    // The width is the one set for the printer, not the template's own paperWidth, so the preview
    // has the size of the paper in use.
    const int paperMm = thermal_paper_width::widthMm(container_.read(printerFacadeProvider)->paperWidth());
    const bool noItems = preview_->sections.empty() && preview_->blocks.empty();
    auto* holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("templatePreviewContent"));
    // The receipt as it prints, whatever the reading direction of the screen.
    holder->setLayoutDirection(Qt::LeftToRight);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    // The HTML is used when there are no sections or blocks to draw, or when the preview prefers
    // it and has it. A preview that prefers HTML but came without any still shows its sections.
    if (noItems || (preview_->preferHtmlPreview() && preview_->html)) {
      row->addStretch(1);
      row->addWidget(new PosTemplateHtmlPreview(preview_->html.value_or(QString()), paperMm, embeddedScroll, holder));
      row->addStretch(1);
    } else {
      auto* sections = new PosTemplateSectionsPreview(preview_->renderItems(), paperMm, false, {}, embeddedScroll, holder);
      sections->setObjectName(QStringLiteral("templateSectionsPreview"));
      row->addWidget(sections, 1);
    }
    return holder;
  }
  return centredNote(orvo::tr(QStringLiteral("settings.print.templates_preview_empty")), "templatePreviewEmpty", "muted",
                     parent);
}

}  // namespace orvo
