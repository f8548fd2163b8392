/*
 * Runs the four-tab form for creating or editing a product, from the first load to the finished
 * draft. The constructor builds the pages, copies the product into the fields and members, and
 * shows a spinner until loadFormMeta has brought in categories, add-on groups and tax rates. User
 * input changes the fields or members such as categoryId_, taxCode_, vatMode_ and picked_, and
 * refreshState derives marking, button states and price breakdown from them. Save takes a snapshot
 * with buildDraft and awaits the handler in runSave. The coroutines test a QPointer before
 * touching the panel after a wait, because it can be destroyed meanwhile.
 */
#include "features/management/widgets/products/new_product_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

#include "core/localization/labels.h"
#include "core/providers/catalogue_api_providers.h"
#include "core/providers/global_providers.h"
#include "core/repositories/pos_catalog_repository.h"
#include "core/services/products_api.h"
#include "core/utils/money.h"
#include "features/management/providers/mgmt_addon_groups_provider.h"
#include "features/management/providers/mgmt_products_provider.h"
#include "features/management/providers/mgmt_tax_rates_provider.h"
#include "features/management/widgets/products/catalogue_input.h"
#include "features/management/widgets/products/eliding_check_box.h"
#include "features/management/widgets/shared/management_editor.h"
#include "features/pos/providers/pos_catalog_providers.h"
#include "features/pos/widgets/product_image_cache.h"
#include "platform/async/after_first_frame.h"
#include "platform/async/spawn.h"
#include "platform/l10n/translation_loader.h"
#include "platform/reactive/consumer.h"
#include "platform/ui/busy_spinner.h"

namespace orvo {
namespace {

class FileDialogImagePicker final : public ProductImagePicker {
public:
  // Runs the dialog modally and yields no picture when it is cancelled, destroyed, or the file
  // cannot be opened. The bytes are not judged here; runPick passes them to productImageProblem.
  QCoro::Task<std::optional<PickedImage>> pickImage(QWidget* parent) override {
    // On the heap: an editor that goes while the dialog is open (the session ended) takes it along.
    QPointer<QFileDialog> dialog =
        new QFileDialog(parent, QString(), QString(), QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.gif *.bmp)"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    const int answer = dialog->exec();
    // exec runs its own event loop, in which the parent may be deleted together with the dialog.
    // The QPointer is null then, and neither the selection nor the delete below may be reached.
    if (!dialog) co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    delete dialog;
    if (answer != QDialog::Accepted || chosen.isEmpty()) co_return std::nullopt;
    const QString path = chosen.first();
    if (path.isEmpty()) co_return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) co_return std::nullopt;
    // One byte past the cap is enough to tell the file is too large.
    PickedImage image{file.read(kMaxProductImageBytes + 1), QFileInfo(path).fileName()};
    co_return image;
  }
};

// One picker shared by all panels, created on first use and held in a reference that
// setProductImagePicker can assign to.
std::shared_ptr<ProductImagePicker>& pickerSlot() {
  static std::shared_ptr<ProductImagePicker> picker = std::make_shared<FileDialogImagePicker>();
  return picker;
}

QString formatNum(double value) { return catalogueAmountText(value); }

QLabel* fieldLabel(const QString& key, bool required = false) { return new ManagementEditorFieldLabel(panelLabel(key), required); }

}  // namespace

// Any problem with the text yields no value, which canSave takes as not ready. Callers that need a
// number regardless use 0 instead.
std::optional<double> parseEnteredPrice(const QString& text) {
  const CatalogueAmount amount = readCatalogueAmount(text);
  if (amount.problem) return std::nullopt;
  return amount.value;
}

// Hands out a shared pointer by value, so a pick that is still running keeps its picker alive when
// another one is set.
std::shared_ptr<ProductImagePicker> productImagePicker() { return pickerSlot(); }
void setProductImagePicker(std::shared_ptr<ProductImagePicker> picker) { pickerSlot() = std::move(picker); }

// Returns the last part of a translation key under "management.products.image_errors.", or nothing
// if the picture is acceptable. The cheap tests come first and the full decode last, so an
// oversized file is refused without being decoded.
std::optional<QString> productImageProblem(const PickedImage& image) {
  if (image.bytes.isEmpty()) return QStringLiteral("empty");
  // The file picker reads at most one byte more than the cap, so a larger file arrives with
  // exactly cap + 1 bytes and is refused here, while one exactly at the cap passes.
  if (image.bytes.size() > kMaxProductImageBytes) return QStringLiteral("too_large");
  const QString name = image.fileName.trimmed();
  // The name has to be a plain file name: path separators, the two directory names and an embedded
  // null character are refused.
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name == QStringLiteral(".") || name == QStringLiteral("..") || name.contains(QChar(0))) {
    return QStringLiteral("bad_name");
  }
  // The content decides, not the file extension: whatever Qt cannot decode is not taken as an
  // image.
  QImage decoded;
  if (!decoded.loadFromData(image.bytes)) return QStringLiteral("not_an_image");
  return std::nullopt;
}

// The order matters. All pages and the scaffold must exist before the product is copied in,
// because setText on the name and price fires textChanged, and refreshState then uses widgets of
// several pages as well as scaffold_.
NewProductPanel::NewProductPanel(ProviderContainer& container, QString initialGroup, std::optional<MgmtProduct> product,
                                 SaveHandler onSave, QWidget* parent)
    : QWidget(parent), container_(&container), consumer_(new Consumer(this, container)), onSave_(std::move(onSave)),
      product_(std::move(product)) {
  setObjectName(QStringLiteral("newProductPanel"));
  pages_ = new QStackedWidget;
  pages_->addWidget(buildDetails());
  pages_->addWidget(buildPrice());
  pages_->addWidget(buildComments());
  pages_->addWidget(buildImage());
  auto* body = new QWidget;
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  spinner_ = new BusySpinner(28, QColor(0xFF2563EB));
  bodyLayout->addWidget(spinner_, 0, Qt::AlignCenter);
  bodyLayout->addWidget(pages_);
  // The pages stay hidden behind the spinner until loadFormMeta shows them.
  pages_->hide();
  const QString title = orvo::tr(product_ ? QStringLiteral("management.products.edit_product")
                                          : QStringLiteral("management.products.new_product"));
  scaffold_ = new ManagementEditorScaffold(title, body, this);
  scaffold_->setTabs(new ManagementEditorTabs(
      {panelLabel(QStringLiteral("details")), panelLabel(QStringLiteral("price_tax")),
       panelLabel(QStringLiteral("comments")), panelLabel(QStringLiteral("image_color"))},
      0));
  connect(scaffold_->tabs(), &ManagementEditorTabs::changed, this, &NewProductPanel::selectTab);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scaffold_);
  connect(scaffold_, &ManagementEditorScaffold::saveRequested, this, &NewProductPanel::handleSave);
  connect(scaffold_, &ManagementEditorScaffold::closeRequested, this, &NewProductPanel::closeRequested);
  connect(scaffold_, &ManagementEditorScaffold::cancelRequested, this, &NewProductPanel::closeRequested);

  if (product_) {
    name_->setText(product_->name);
    // A code below 1 counts as no number and leaves the field empty.
    if (product_->code >= 1) code_->setText(QString::number(product_->code));
    narration_->setPlainText(product_->narration);
    price_->setText(formatNum(product_->salePrice));
    // The root group is kept as an empty group name, the same state as choosing the placeholder
    // entry in the group box.
    groupName_ = product_->group == kMgmtRootGroup ? QString() : product_->group;
    categoryId_ = product_->categoryId;
    taxCode_ = product_->taxCode;
    addonGroupIds_ = product_->addonGroupIds;
    storedImageUrl_ = product_->imageUrl.value_or(QString()).trimmed();
  } else if (initialGroup != kMgmtRootGroup) {
    groupName_ = initialGroup;
  }
  // While the rates are loading or have failed there is no value, and the list becomes empty;
  // refreshTaxBox then shows the "no tax codes" text in place of the box.
  consumer_->watch(mgmtTaxRatesProvider, [this](const AsyncValue<QList<MgmtTaxRate>>& rates) {
    taxRates_ = rates.valueOrNull().value_or(QList<MgmtTaxRate>());
    refreshTaxBox();
    refreshState();
  });
  consumer_->watch(mgmtAddonGroupsProvider, [this](const AsyncValue<QList<AddonGroup>>& groups) {
    addonGroups_ = groups.valueOrNull().value_or(QList<AddonGroup>());
    refreshAddonRows();
  });
  refreshGroupBox();
  refreshImage();
  refreshState();
  afterFirstFrame(this, [this] { spawn(this, [&] { return loadFormMeta(); }, "management product panel load"); });
}

QWidget* NewProductPanel::buildDetails() {
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(fieldLabel(QStringLiteral("name"), true));
  name_ = new QLineEdit;
  name_->setObjectName(QStringLiteral("productName"));
  // No cap here: a longer name is cut when saved, and the save says so.
  l->addWidget(name_);
  l->addWidget(fieldLabel(QStringLiteral("product_no")));
  code_ = new QLineEdit;
  code_->setObjectName(QStringLiteral("productCode"));
  code_->setMaxLength(kMaxCatalogueNameLength);
  applyManagementEditorDecoration(code_, QStringLiteral("e.g. PRD-001"));
  l->addWidget(code_);
  l->addWidget(fieldLabel(QStringLiteral("group")));
  group_ = new QComboBox;
  group_->setObjectName(QStringLiteral("productGroup"));
  // A long group name does not widen the form: the box takes the form's width.
  group_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  group_->setMinimumContentsLength(8);
  l->addWidget(group_);
  l->addWidget(fieldLabel(QStringLiteral("addon_groups_section")));
  noAddons_ = new QLabel(panelLabel(QStringLiteral("no_addon_groups")));
  noAddons_->setStyleSheet(QStringLiteral("color: #94A3B8;"));
  l->addWidget(noAddons_);
  addonRows_ = new QVBoxLayout;
  l->addLayout(addonRows_);
  l->addStretch();
  connect(name_, &QLineEdit::textChanged, this, [this] { refreshState(); });
  // Only a choice by the user arrives through activated, so refilling the box in refreshGroupBox
  // leaves the stored category alone. The placeholder entry has an empty id and clears both id and
  // name; any other entry sets the id and looks its name up in categories_.
  connect(group_, &QComboBox::activated, this, [this](int index) {
    const QString id = group_->itemData(index).toString();
    if (id.isEmpty()) {
      categoryId_.reset();
      groupName_.clear();
    } else {
      categoryId_ = id;
      for (const PosCategory& c : categories_) {
        if (c.id == id) {
          groupName_ = c.name;
          break;
        }
      }
    }
  });
  return page;
}

QWidget* NewProductPanel::buildPrice() {
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(fieldLabel(QStringLiteral("sale_price"), true));
  price_ = new QLineEdit;
  price_->setObjectName(QStringLiteral("productPrice"));
  l->addWidget(price_);
  priceError_ = new QLabel;
  priceError_->setObjectName(QStringLiteral("priceError"));
  priceError_->setProperty("role", QStringLiteral("error"));
  priceError_->setStyleSheet(QStringLiteral("color: #DC2626;"));
  priceError_->setWordWrap(true);
  priceError_->hide();
  l->addWidget(priceError_);
  auto* modes = new QHBoxLayout;
  exclude_ = new QPushButton(orvo::tr(QStringLiteral("pos.cart.exclude_vat")));
  include_ = new QPushButton(orvo::tr(QStringLiteral("pos.cart.include_vat")));
  exclude_->setObjectName(QStringLiteral("excludeVat"));
  include_->setObjectName(QStringLiteral("includeVat"));
  modes->addWidget(exclude_, 1);
  modes->addWidget(include_, 1);
  l->addLayout(modes);
  l->addWidget(fieldLabel(QStringLiteral("vat_rate")));
  tax_ = new QComboBox;
  tax_->setObjectName(QStringLiteral("productTax"));
  noTax_ = new QLabel(panelLabel(QStringLiteral("no_tax_codes")));
  noTax_->setStyleSheet(QStringLiteral("color: #94A3B8;"));
  l->addWidget(tax_);
  l->addWidget(noTax_);
  breakdown_ = new QLabel;
  breakdown_->setObjectName(QStringLiteral("priceBreakdown"));
  breakdown_->setStyleSheet(QStringLiteral("QLabel { border: 1px solid #E2E8F0; border-radius: 8px; padding: 8px; }"));
  l->addWidget(breakdown_);
  l->addStretch();
  connect(price_, &QLineEdit::textChanged, this, [this] { refreshState(); });
  connect(exclude_, &QPushButton::clicked, this, [this] { setVatMode(VatMode::excluding); });
  connect(include_, &QPushButton::clicked, this, [this] { setVatMode(VatMode::including); });
  // The box carries the tax code as item data, since the visible text may be a label or a
  // formatted rate.
  connect(tax_, &QComboBox::activated, this, [this](int index) { chooseTaxCode(tax_->itemData(index).toString()); });
  return page;
}

QWidget* NewProductPanel::buildComments() {
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(fieldLabel(QStringLiteral("narration")));
  narration_ = new QPlainTextEdit;
  narration_->setObjectName(QStringLiteral("productNarration"));
  // Eight lines of text in the field's own font.
  narration_->setFixedHeight(8 * narration_->fontMetrics().lineSpacing());
  l->addWidget(narration_);
  l->addStretch();
  return page;
}

QWidget* NewProductPanel::buildImage() {
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(fieldLabel(QStringLiteral("image")));
  imagePreview_ = new QLabel;
  imagePreview_->setObjectName(QStringLiteral("imagePreview"));
  imagePreview_->setFixedHeight(80);
  imagePreview_->setAlignment(Qt::AlignCenter);
  l->addWidget(imagePreview_);
  imageError_ = new QLabel;
  imageError_->setObjectName(QStringLiteral("imageError"));
  imageError_->setStyleSheet(QStringLiteral("color: #DC2626;"));
  imageError_->hide();
  l->addWidget(imageError_);
  auto* buttons = new QHBoxLayout;
  auto* browse = new QPushButton(panelLabel(QStringLiteral("browse")));
  imageClear_ = new QPushButton(panelLabel(QStringLiteral("clear")));
  browse->setObjectName(QStringLiteral("imageBrowse"));
  imageClear_->setObjectName(QStringLiteral("imageClear"));
  buttons->addWidget(browse);
  buttons->addWidget(imageClear_);
  l->addLayout(buttons);
  l->addStretch();
  connect(browse, &QPushButton::clicked, this, &NewProductPanel::pickImage);
  connect(imageClear_, &QPushButton::clicked, this, &NewProductPanel::clearImage);
  // The stored picture shows once it has arrived.
  connect(&ProductImageCache::instance(), &ProductImageCache::settled, this, [this](const QString& url) {
    if (!picked_ && url == storedImageUrl_) refreshImage();
  });
  return page;
}

void NewProductPanel::clearImage() {
  // Only the preview and a picked file go: the draft has no way to remove a stored picture.
  picked_.reset();
  storedImageUrl_.clear();
  imageError_->hide();
  refreshImage();
}

// Shows the picked file if there is one, otherwise the stored picture, otherwise nothing. A stored
// picture that the cache does not have yet leaves the preview empty; the settled handler in
// buildImage calls again when it is there.
void NewProductPanel::refreshImage() {
  QImage image;
  if (picked_) {
    image.loadFromData(picked_->bytes);
  } else if (!storedImageUrl_.isEmpty()) {
    // A stored picture that cannot be loaded shows nothing.
    if (ProductImageCache::instance().request(storedImageUrl_, &image) != ProductImageCache::Status::loaded) {
      image = QImage();
    }
  }
  if (image.isNull()) {
    imagePreview_->clear();
  } else {
    // The picture is fitted into the label's width by 80 pixels, or 320 by 80 while the label has
    // no width. An 800 × 400 picture in a 320 × 80 box is scaled by 0.2, the smaller of 0.4 and
    // 0.2, to 160 × 80.
    const QSize box(imagePreview_->width() > 0 ? imagePreview_->width() : 4 * 80, 80);
    imagePreview_->setPixmap(QPixmap::fromImage(image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  }
  // Depends on what is set and not on what is visible, so a stored picture that failed to load can
  // still be cleared.
  imageClear_->setEnabled(picked_.has_value() || !storedImageUrl_.isEmpty());
}

bool NewProductPanel::showsImage() const {
  return !imagePreview_->pixmap().isNull();
}

QString NewProductPanel::nameNotice() const { return catalogueNameNotice({name_->text()}); }

// Rebuilds the rows from addonGroups_ and ticks those whose id is in addonGroupIds_. Chosen ids
// without a listed group get no row but stay in addonGroupIds_ and so reach the draft.
void NewProductPanel::refreshAddonRows() {
  // A layout item does not own its widget, so both are deleted, the widget first while the item
  // can still name it.
  while (QLayoutItem* item = addonRows_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  noAddons_->setVisible(addonGroups_.isEmpty());
  for (const AddonGroup& g : addonGroups_) {
    // A long group name is cut with "…"; the count stays whole.
    auto* row = new ElidingCheckBox(g.name, QStringLiteral("  (%1)").arg(g.options.size()));
    row->setObjectName(QStringLiteral("addonGroup_") + QString::number(g.id));
    row->setChecked(std::find(addonGroupIds_.begin(), addonGroupIds_.end(), g.id) != addonGroupIds_.end());
    // A copy of the id goes into the handler, because the loop's reference to the group does not
    // outlive the rebuild.
    const qint64 id = g.id;
    connect(row, &QCheckBox::clicked, this, [this, id] { toggleAddonGroup(id); });
    addonRows_->addWidget(row);
  }
}

// Removes the id if it is chosen and appends it otherwise, so a group switched off and on again
// moves to the end of the list.
void NewProductPanel::toggleAddonGroup(qint64 id) {
  const auto it = std::find(addonGroupIds_.begin(), addonGroupIds_.end(), id);
  if (it != addonGroupIds_.end()) {
    addonGroupIds_.erase(it);
  } else {
    addonGroupIds_.push_back(id);
  }
  refreshAddonRows();
}

void NewProductPanel::selectTab(int index) {
  // The comparison ends the round trip: when the tabs reported the change themselves, they already
  // show this index and are not set again.
  if (scaffold_->tabs() && scaffold_->tabs()->selectedIndex() != index) scaffold_->tabs()->setSelectedIndex(index);
  pages_->setCurrentIndex(index);
}

// The rate in percent for the chosen tax code. With no code, or one that is not in the loaded
// list, it is 15.
double NewProductPanel::vatRate() const {
  if (!taxCode_.isEmpty()) {
    for (const MgmtTaxRate& rate : taxRates_) {
      if (rate.code == taxCode_) return rate.vatRate;
    }
  }
  return 15;
}

bool NewProductPanel::canSave() const {
  return !cleanCatalogueName(name_->text()).isEmpty() && !saving_ && parseEnteredPrice(price_->text()).has_value();
}

// Derives everything visible from the fields, taxCode_, vatMode_ and saving_, and writes to none
// of them. Code that changes one of these has to call it afterwards, except where a textChanged
// signal already does.
void NewProductPanel::refreshState() {
  const bool nameOk = !cleanCatalogueName(name_->text()).isEmpty() && !saving_;
  applyManagementEditorDecoration(name_, QString(), !nameOk);
  const CatalogueAmount amount = readCatalogueAmount(price_->text());
  const bool priceOk = !amount.problem.has_value();
  applyManagementEditorDecoration(price_, QString(), !priceOk);
  price_->setProperty("invalid", !priceOk);
  priceError_->setText(amount.problem ? catalogueAmountMessage(*amount.problem) : QString());
  priceError_->setVisible(amount.problem.has_value());
  scaffold_->setCanSave(canSave());
  scaffold_->setBusy(saving_);
  const double rate = vatRate();
  // With a rate of zero, net and gross are equal and the choice between them has no effect, so
  // both buttons are disabled.
  exclude_->setEnabled(rate > 0);
  include_->setEnabled(rate > 0);
  const QString on = QStringLiteral("QPushButton { background: #2563EB; color: white; border-radius: 6px; padding: 6px; }");
  const QString off = QStringLiteral("QPushButton { border: 1px solid #CBD5E1; border-radius: 6px; padding: 6px; }");
  exclude_->setStyleSheet(vatMode_ == VatMode::excluding ? on : off);
  include_->setStyleSheet(vatMode_ == VatMode::including ? on : off);
  const double p = priceOk ? amount.value : 0.0;
  if (p > 0 && rate > 0) {
    const bool excl = vatMode_ == VatMode::excluding;
    const double f = 1 + rate / 100;
    // Without a chosen mode the price is read as including VAT. At a rate of 15, an excluding
    // price of 100 gives net 100 and gross 115; an including price of 115 gives net 115 / 1.15 =
    // 100 and gross 115. The VAT line shows the difference, 15 in both cases.
    const double net = excl ? p : p / f;
    const double gross = excl ? p + p * rate / 100 : p;
    const QString vatLabel = orvo::tr(QStringLiteral("management.panels.price_vat_label"), {{QStringLiteral("rate"), formatNum(rate)}});
    breakdown_->setTextFormat(Qt::PlainText);
    breakdown_->setText(QStringLiteral("%1  %2\n%3  %4\n%5  %6")
                            .arg(panelLabel(QStringLiteral("price_net_label")), formatSar(net), vatLabel,
                                 formatSar(gross - net), panelLabel(QStringLiteral("price_incl_label")), formatSar(gross)));
    breakdown_->show();
  } else {
    breakdown_->hide();
  }
}

void NewProductPanel::chooseTaxCode(const QString& code) {
  // Set before the box is refreshed, since refreshTaxBox selects its entry from taxCode_. The
  // entered price is not converted to the new rate.
  taxCode_ = code;
  refreshTaxBox();
  refreshState();
}

// Switches how the entered price is read and, where the reading changes, converts the number.
// Pressing the active mode again returns to none and leaves the price as typed.
void NewProductPanel::setVatMode(VatMode target) {
  if (target == vatMode_) {
    vatMode_ = VatMode::none;
    refreshState();
    return;
  }
  const double p = parseEnteredPrice(price_->text()).value_or(0);
  const double r = vatRate();
  // Both none and including mean a gross price, so going to excluding divides: 115 at 15 becomes
  // 100. Only coming from excluding does including multiply, 100 back to 115; from none the number
  // is already gross and stays.
  if (p > 0 && r > 0 &&
      ((target == VatMode::excluding) || (target == VatMode::including && vatMode_ == VatMode::excluding))) {
    const double f = 1 + r / 100;
    // The mode has to change before the text: setText fires textChanged, and refreshState would
    // otherwise work out the breakdown for the new price under the old mode.
    vatMode_ = target;
    price_->setText(formatNum(target == VatMode::excluding ? p / f : p * f));
  }
  // Needed for the paths without conversion, such as an empty price or a move from none to
  // including.
  vatMode_ = target;
  refreshState();
}

void NewProductPanel::refreshGroupBox() {
  group_->clear();
  group_->addItem(panelLabel(QStringLiteral("choose_category")), QString());
  for (const PosCategory& c : categories_) group_->addItem(c.name, c.id);
  // A category id that is not listed shows the placeholder, but categoryId_ keeps its value until
  // the user chooses an entry.
  const int at = categoryId_ ? group_->findData(*categoryId_) : 0;
  group_->setCurrentIndex(at < 0 ? 0 : at);
}

void NewProductPanel::refreshTaxBox() {
  tax_->clear();
  for (const MgmtTaxRate& rate : taxRates_) {
    tax_->addItem(rate.label.isEmpty() ? rate.rateLabel() : rate.label, rate.code);
  }
  tax_->setVisible(!taxRates_.isEmpty());
  noTax_->setVisible(taxRates_.isEmpty());
  // An unlisted code shows the first entry without changing taxCode_. Making taxCode_ itself a
  // listed code is the work of ensureTaxCodeSelected.
  const int at = tax_->findData(taxCode_);
  tax_->setCurrentIndex(at < 0 ? 0 : at);
}

// Gives taxCode_ a code from the loaded list. A current code that is listed stays; otherwise the
// product's own code is tried, then a rate equal to the product's, then a rate of 15, then the
// first entry. An empty list changes nothing.
void NewProductPanel::ensureTaxCodeSelected() {
  if (taxRates_.isEmpty()) return;
  auto find = [this](const std::function<bool(const MgmtTaxRate&)>& pred) -> std::optional<QString> {
    for (const MgmtTaxRate& r : taxRates_) {
      if (pred(r)) return r.code;
    }
    return std::nullopt;
  };
  if (!taxCode_.isEmpty() && find([this](const MgmtTaxRate& r) { return r.code == taxCode_; })) return;
  std::optional<QString> chosen;
  if (product_ && !product_->taxCode.isEmpty()) chosen = find([this](const MgmtTaxRate& r) { return r.code == product_->taxCode; });
  // A product whose code is no longer listed keeps its rate this way: at 5 percent it takes the
  // first listed code with 5. The small tolerance is there because the rates are floating-point
  // numbers.
  if (!chosen && product_) chosen = find([this](const MgmtTaxRate& r) { return std::abs(r.vatRate - product_->vatRate) < 0.0001; });
  if (!chosen) chosen = find([](const MgmtTaxRate& r) { return std::abs(r.vatRate - 15) < 0.0001; });
  if (!chosen) chosen = taxRates_.first().code;
  taxCode_ = *chosen;
  refreshTaxBox();
}

// Loads categories, add-on groups and tax rates in turn, then swaps the spinner for the form.
// After a wait the panel may be gone, so the container is copied to a local and self is tested
// before any member is used.
QCoro::Task<> NewProductPanel::loadFormMeta() {
  QPointer<NewProductPanel> self(this);
  ProviderContainer* container = container_;
  try {
    const std::optional<CatalogScope> scope = mgmtOnlineScope(*container->read(sessionStorageProvider));
    // Without a scope nothing is loaded and the form opens with what the constructor set.
    if (scope) {
      co_await container->notifier(posCatalogSyncProvider).ensureCached();
      const std::shared_ptr<PosCatalogRepository> cache = container->read(posCatalogRepositoryProvider);
      // Inactive categories are read too: a product of one keeps it when edited.
      std::vector<PosCategory> all = co_await cache->getCategories(*scope, true);
      // An empty cache is filled from the products service and read again, so the list below comes
      // from the cache in either case. Up to the test of self just locals are used, and the cache
      // is completed even if the panel closes.
      if (all.empty()) {
        for (const PosCategory& c : co_await container->read(productsApiProvider)->fetchCategories(false)) {
          co_await cache->upsertCategory(*scope, c);
        }
        all = co_await cache->getCategories(*scope, true);
      }
      if (!self) co_return;
      std::vector<PosCategory> shown;
      for (const PosCategory& c : all) {
        if (c.isActive || (self->categoryId_ && c.id == *self->categoryId_)) shown.push_back(c);
      }
      self->categories_ = shown;
      // A panel opened from a group knows just its name. The first listed category with exactly
      // that name supplies the id; without a match the name alone stays.
      if (!self->categoryId_ && !self->groupName_.isEmpty()) {
        for (const PosCategory& c : shown) {
          if (c.name == self->groupName_) {
            self->categoryId_ = c.id;
            break;
          }
        }
      }
      // Has to follow both the new list and the id found by name, since the box is filled from one
      // and selected by the other.
      self->refreshGroupBox();
      co_await container->notifier(mgmtAddonGroupsProvider).syncWithCloud();
      if (!self) co_return;
      co_await container->notifier(mgmtTaxRatesProvider).syncWithCloud();
      if (!self) co_return;
      // Read directly from the provider, so the choice of a code does not depend on the watch
      // having reported the new rates already.
      self->taxRates_ = container->read(mgmtTaxRatesProvider).valueOrNull().value_or(QList<MgmtTaxRate>());
      self->ensureTaxCodeSelected();
    }
  } catch (...) {
  }
  // A failure above ends up here as well: the form opens with whatever was loaded before it,
  // instead of leaving the spinner turning.
  if (!self) co_return;
  self->loading_ = false;
  self->spinner_->hide();
  self->pages_->show();
  self->refreshState();
  // Sent last, when the pages are visible and the button states are up to date.
  Q_EMIT self->loadingFinished();
}

// Collects the form into a draft without changing anything. An unreadable price would become 0
// here, but handleSave does not get this far with one.
NewProductDraft NewProductPanel::buildDraft() const {
  NewProductDraft d;
  d.name = cleanCatalogueName(name_->text());
  d.code = cleanCatalogueName(code_->text());
  d.narration = narration_->toPlainText().trimmed();
  d.salePrice = parseEnteredPrice(price_->text()).value_or(0);
  d.vatRate = vatRate();
  // Both including and none give false, matching the breakdown, which reads the price as gross in
  // both modes.
  d.salePriceExcludesVat = vatMode_ == VatMode::excluding;
  d.groupName = groupName_;
  // The name is taken from the category list when the id is in it; otherwise groupName_ stands,
  // for instance when the categories could not be loaded.
  if (categoryId_) {
    for (const PosCategory& c : categories_) {
      if (c.id == *categoryId_) {
        d.groupName = c.name;
        break;
      }
    }
  }
  d.categoryId = categoryId_;
  d.addonGroupIds = addonGroupIds_;
  d.taxCode = taxCode_;
  // An edited product passes on its SKU id and stock unchanged, as the form has no field for
  // either.
  if (product_) {
    d.productSkuId = product_->productSkuId;
    d.stock = product_->stock;
  }
  // Image data is set just for a newly picked file; an untouched stored picture leaves these
  // fields empty.
  if (picked_) {
    d.imageBytes = picked_->bytes;
    d.imageFileName = picked_->fileName;
  }
  return d;
}

void NewProductPanel::handleSave() {
  if (saving_ || !canSave()) return;
  // Set before refreshState, which disables Save and shows the busy state from it, and before the
  // coroutine starts, so a second press is ignored.
  saving_ = true;
  refreshState();
  spawn(this, [&] { return runSave(QPointer<NewProductPanel>(this), onSave_, buildDraft()); },
        "management product panel save");
}

// Handler and draft are passed by value and live in the coroutine's frame, so the save can finish
// after the panel has closed. The draft is a snapshot, and typing during the save does not alter
// it.
QCoro::Task<> NewProductPanel::runSave(QPointer<NewProductPanel> self, SaveHandler handler, NewProductDraft draft) {
  try {
    co_await handler(std::move(draft));
  } catch (...) {
    // The page has shown the failure; the form stays as typed.
  }
  if (!self) co_return;
  // Reached after success and failure alike, so the form can be saved again if the page leaves it
  // open.
  self->saving_ = false;
  self->refreshState();
}

void NewProductPanel::pickImage() { spawn(this, [&] { return runPick(QPointer<NewProductPanel>(this), productImagePicker()); },
                                          "management product panel pick"); }

QCoro::Task<> NewProductPanel::runPick(QPointer<NewProductPanel> self, std::shared_ptr<ProductImagePicker> picker) {
  if (!self || !picker) co_return;
  const std::optional<PickedImage> image = co_await picker->pickImage(self);
  // A cancelled dialog or an empty file ends here without a message, and the earlier picture
  // stays.
  if (!self || !image || image->bytes.isEmpty()) co_return;
  // A refused file shows its reason and leaves the earlier picked_ and preview in place.
  if (const std::optional<QString> problem = productImageProblem(*image)) {
    self->imageError_->setText(orvo::tr(QStringLiteral("management.products.image_errors.") + *problem));
    self->imageError_->show();
    co_return;
  }
  self->imageError_->hide();
  PickedImage plain = *image;
  // productImageProblem judged the trimmed name, so the trimmed name is what gets stored.
  plain.fileName = plain.fileName.trimmed();
  self->picked_ = plain;
  self->refreshImage();
}

}  // namespace orvo
