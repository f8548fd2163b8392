#pragma once

// NewProductPanel: the side editor in which a product is created or changed, in four tabs (details,
// price and tax, comments, image). It gathers the form into a NewProductDraft and hands it to the page's
// save, which stores it; the panel never writes itself. One save runs at a time: Save takes no press
// while one is under way.
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/models/addon_group.h"
#include "core/models/mgmt_product.h"
#include "core/models/mgmt_tax_rate.h"
#include "core/models/new_product_draft.h"
#include "core/models/pos_category.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace orvo {

class Consumer;
class ManagementEditorScaffold;
class ProviderContainer;

// An entered price as readCatalogueAmount reads it: empty text reads as 0; text that is not a number
// not below 0, or an amount above kMaxCatalogueAmount, reads as nothing (the form shows why and does
// not save).
std::optional<double> parseEnteredPrice(const QString& text);

// A picked image file.
struct PickedImage {
  QByteArray bytes;
  QString fileName;
};

// The platform's file picker for one image; the program fills it, tests set their own.
class ProductImagePicker {
public:
  virtual ~ProductImagePicker() = default;
  // Nothing when the user cancelled.
  virtual QCoro::Task<std::optional<PickedImage>> pickImage(QWidget* parent) = 0;
};
// The picker the panel uses; a dialog over the local files unless one was set.
std::shared_ptr<ProductImagePicker> productImagePicker();
void setProductImagePicker(std::shared_ptr<ProductImagePicker> picker);

// Checks a picked image: at most kMaxImageBytes, an image Qt can decode, and the file's plain name (no
// folders); the reason key of "management.products.image_errors" otherwise.
inline constexpr qsizetype kMaxProductImageBytes = 2 * 1024 * 1024;
std::optional<QString> productImageProblem(const PickedImage& image);

class NewProductPanel : public QWidget {
  Q_OBJECT

public:
  enum class VatMode { none, excluding, including };
  using SaveHandler = std::function<QCoro::Task<>(NewProductDraft)>;

  NewProductPanel(ProviderContainer& container, QString initialGroup, std::optional<MgmtProduct> product,
                  SaveHandler onSave, QWidget* parent = nullptr);

  NewProductDraft buildDraft() const;
  bool canSave() const;
  bool isSaving() const { return saving_; }
  bool isLoading() const { return loading_; }
  VatMode vatMode() const { return vatMode_; }
  double vatRate() const;
  void setVatMode(VatMode target);
  // Chooses a tax rate as its drop-down entry does.
  void chooseTaxCode(const QString& code);
  // What Save does (also a test's way in).
  void handleSave();
  void selectTab(int index);

  ManagementEditorScaffold* scaffold() const { return scaffold_; }
  QLineEdit* nameEdit() const { return name_; }
  // What a save of the name as typed now will have to say (cut or cleaned), or an empty text.
  QString nameNotice() const;
  QLineEdit* codeEdit() const { return code_; }
  QLineEdit* priceEdit() const { return price_; }
  QComboBox* groupBox() const { return group_; }
  QComboBox* taxBox() const { return tax_; }
  QPlainTextEdit* narrationEdit() const { return narration_; }
  QLabel* breakdown() const { return breakdown_; }
  QLabel* imageError() const { return imageError_; }
  QLabel* priceError() const { return priceError_; }
  QLabel* imagePreview() const { return imagePreview_; }
  QPushButton* imageClearButton() const { return imageClear_; }
  // A picture (picked, or the stored one once loaded) is in the preview.
  bool showsImage() const;
  // Empties the preview and drops a picked file and the stored address.
  void clearImage();
  // Ticks or unticks an add-on group; a group ticked again goes last.
  void toggleAddonGroup(qint64 id);
  const std::vector<qint64>& addonGroupIds() const { return addonGroupIds_; }
  void pickImage();

Q_SIGNALS:
  void closeRequested();
  void loadingFinished();

private:
  QCoro::Task<> loadFormMeta();
  static QCoro::Task<> runSave(QPointer<NewProductPanel> self, SaveHandler handler, NewProductDraft draft);
  static QCoro::Task<> runPick(QPointer<NewProductPanel> self, std::shared_ptr<ProductImagePicker> picker);
  void refreshState();
  void refreshGroupBox();
  void refreshTaxBox();
  void refreshAddonRows();
  void refreshImage();
  void ensureTaxCodeSelected();
  QWidget* buildDetails();
  QWidget* buildPrice();
  QWidget* buildComments();
  QWidget* buildImage();

  ProviderContainer* container_;
  Consumer* consumer_;
  SaveHandler onSave_;
  std::optional<MgmtProduct> product_;
  ManagementEditorScaffold* scaffold_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QWidget* spinner_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* code_ = nullptr;
  QLineEdit* price_ = nullptr;
  QComboBox* group_ = nullptr;
  QComboBox* tax_ = nullptr;
  QLabel* noTax_ = nullptr;
  QLabel* noAddons_ = nullptr;
  QVBoxLayout* addonRows_ = nullptr;
  QPlainTextEdit* narration_ = nullptr;
  QLabel* breakdown_ = nullptr;
  QPushButton* exclude_ = nullptr;
  QPushButton* include_ = nullptr;
  QLabel* imagePreview_ = nullptr;
  QLabel* imageError_ = nullptr;
  QLabel* priceError_ = nullptr;
  QPushButton* imageClear_ = nullptr;
  std::vector<PosCategory> categories_;
  QList<MgmtTaxRate> taxRates_;
  QList<AddonGroup> addonGroups_;
  std::optional<QString> categoryId_;
  QString groupName_;
  QString taxCode_;
  VatMode vatMode_ = VatMode::none;
  std::vector<qint64> addonGroupIds_;
  std::optional<PickedImage> picked_;
  QString storedImageUrl_;  // the edited product's picture address; empty for none
  bool loading_ = true;
  bool saving_ = false;
};

}  // namespace orvo
