#pragma once

// ManagementStockView: the "stock" section, an overview of the demonstration stock rows per product group,
// with quantity filters and their counts, a search, and the totals of the shown rows under the table.
// ManagementPriceListsView: the "price_lists" section, the demonstration price rows of the chosen group,
// with the price-list choice over the group tree in a resizable split.
#include <QList>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <optional>

#include "core/search/product_search_mode.h"
#include "platform/reactive/async_value.h"

class QLabel;
class QLineEdit;

namespace orvo {

class ProductGroupTree;

class Consumer;
class ManagementTable;
class ManagementSplitToggle;
class PriceListsVerticalSplit;
class ProviderContainer;
class StockSummaryFooter;

struct MgmtStockItem {
  qint64 code = 0;
  QString name;
  QString group;
  double quantity = 0;
  QString unit;
  double costPrice = 0;
  double cost = 0;
  double costInclTax = 0;
  double value = 0;
  double valueInclTax = 0;
  enum class Status { negative, nonZero, zero };
  Status status() const { return quantity < 0 ? Status::negative : quantity == 0 ? Status::zero : Status::nonZero; }
};

struct SampleStockItems {
  static QList<MgmtStockItem> items();
};

struct MgmtPriceItem {
  qint64 code = 0;
  QString name;
  QString group;
  double costPrice = 0;
  QString markup;
  double price = 0;
  bool taxInclusive = false;
  QString taxes;
  static QList<MgmtPriceItem> samples();
};

// The group list both pages show: "Products" and the group names.
class DemoGroupList : public QWidget {
  Q_OBJECT
public:
  explicit DemoGroupList(QWidget* parent = nullptr);
  void setGroups(const QStringList& groups, const QString& selected);
Q_SIGNALS:
  void selected(const QString& group);
private:
  ProductGroupTree* tree_;
};

// The body of both pages under their toolbar, following the product group names: a centred spinner while
// they load, the failure's message when they could not be loaded, else the page's content.
class GroupNamesBody : public QStackedWidget {
  Q_OBJECT

public:
  // Takes the content; the parts are named `namePrefix` + "Loading", "Error" and "Body".
  GroupNamesBody(QWidget* content, const QString& namePrefix, QWidget* parent = nullptr);
  void follow(const AsyncValue<QStringList>& names);
  bool showsLoading() const { return currentWidget() == spinnerBox_; }
  bool showsContent() const { return currentWidget() == content_; }
  QLabel* errorLabel() const { return error_; }

private:
  QWidget* content_;
  QWidget* spinnerBox_;
  QLabel* error_;
};

class ManagementStockView : public QWidget {
  Q_OBJECT
public:
  explicit ManagementStockView(ProviderContainer& container, QWidget* parent = nullptr);
  void selectGroup(const QString& group);
  void setSearch(const QString& text, ProductSearchMode mode);
  void setStatusShown(MgmtStockItem::Status status, bool shown);
  QList<MgmtStockItem> shownRows() const;
  // Negative, non-zero, zero: over the rows the group and the search let through.
  std::array<int, 3> statusCounts() const;
  ManagementTable* table() const { return table_; }
  QLabel* badge(int index) const { return badges_[index]; }
  QLabel* countLabel() const { return count_; }
  StockSummaryFooter* footer() const { return footer_; }
  GroupNamesBody* body() const { return body_; }
private:
  QList<MgmtStockItem> candidates() const;
  void refresh();
  Consumer* consumer_;
  DemoGroupList* groups_;
  ManagementTable* table_;
  StockSummaryFooter* footer_;
  GroupNamesBody* body_;
  QLabel* count_;
  std::array<QLabel*, 3> badges_{};
  std::array<bool, 3> shown_{true, true, true};
  QStringList groupNames_;
  QString group_ = QStringLiteral("Products");
  QString search_;
  ProductSearchMode mode_ = ProductSearchMode::wildcard;
};

class ManagementPriceListsView : public QWidget {
  Q_OBJECT
public:
  explicit ManagementPriceListsView(ProviderContainer& container, QWidget* parent = nullptr);
  void selectGroup(const QString& group);
  void setQuery(const QString& query);
  QList<MgmtPriceItem> shownRows() const;
  ManagementTable* table() const { return table_; }
  QLabel* countLabel() const { return count_; }
  PriceListsVerticalSplit* verticalSplit() const { return split_; }
  GroupNamesBody* body() const { return body_; }
  DemoGroupList* groupList() const { return groups_; }
protected:
  void resizeEvent(QResizeEvent* event) override;
private:
  void refresh();
  Consumer* consumer_;
  DemoGroupList* groups_;
  PriceListsVerticalSplit* split_;
  GroupNamesBody* body_;
  ManagementTable* table_;
  QLabel* count_;
  QStringList groupNames_;
  QString group_ = QStringLiteral("Products");
  QString query_;
};

}  // namespace orvo
