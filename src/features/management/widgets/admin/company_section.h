#pragma once

// The company section of the back office: four tabs (company data, void reasons, my logo, reset database)
// under one tab bar with the arrow under the selected tab, the company toolbar, and the company data form.
// The form is local: it starts from its initial values each time its tab is shown, and its Save tool and
// Browse button change nothing. The void reasons tab (given a provider container) keeps the device's void
// reasons; the view holds the selected reason and deletes it from the toolbar.
#include <QList>
#include <functional>
#include <QString>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace orvo {

class ManagementToolbarRow;
class ProviderContainer;
class VoidReasonsTab;

enum class CompanyTab { companyData, voidReasons, myLogo, resetDatabase };

// The bar of the four tabs; the selected one is filled with the accent and carries the arrow.
class CompanyTabs : public QWidget {
  Q_OBJECT

public:
  explicit CompanyTabs(CompanyTab selected, QWidget* parent = nullptr);
  CompanyTab selected() const { return selected_; }
  void setSelected(CompanyTab tab);
  QRect tabRect(CompanyTab tab) const;
  QSize sizeHint() const override;
  // On a phone the tabs keep their width (120 × the window's factor, at least 96) and the bar is as wide
  // as the four of them, in a row that scrolls sideways; wider, the tabs share the bar's width.
  QSize minimumSizeHint() const override;

Q_SIGNALS:
  void changed(CompanyTab tab);

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  int phoneTabWidth() const;

  CompanyTab selected_;
};

// The company data form; its state lives as long as the widget.
class CompanyDataTab : public QWidget {
  Q_OBJECT

public:
  explicit CompanyDataTab(QWidget* parent = nullptr);
  QLineEdit* field(const QString& key) const;
  QComboBox* countryBox() const {
    ensureBuilt();
    return country_;
  }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void ensureBuilt() const;
  void build();

  bool built_ = false;
  QList<QLineEdit*> lines_;
  QComboBox* country_ = nullptr;
};

class ManagementCompanyView : public QWidget {
  Q_OBJECT

public:
  explicit ManagementCompanyView(QWidget* parent = nullptr, ProviderContainer* container = nullptr);
  CompanyTab tab() const { return tab_; }
  void setTab(CompanyTab tab);
  CompanyTabs* tabs() const { return tabs_; }
  // The sideways-scrolling row that holds the tab bar.
  QScrollArea* tabsRow() const { return tabsRow_; }
  ManagementToolbarRow* toolbar() const { return toolbar_; }
  QWidget* content() const { return content_; }
  QString selectedVoidReasonId() const { return selectedVoidReasonId_; }
  void selectVoidReason(const QString& id);
  void deleteSelectedVoidReason();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void rebuild();
  void scrollTabIntoView(CompanyTab tab);
  void rebuildVoidReasonTools();
  // Runs a void-reason change; a failed write shows a red toast.
  void runVoidReasonChange(const std::function<void()>& change);

  ProviderContainer* container_ = nullptr;
  VoidReasonsTab* voidReasons_ = nullptr;
  QVBoxLayout* layout_;
  QScrollArea* tabsRow_;
  CompanyTabs* tabs_;
  ManagementToolbarRow* toolbar_ = nullptr;
  QWidget* content_ = nullptr;
  CompanyTab tab_ = CompanyTab::companyData;
  QString selectedVoidReasonId_;
};

}  // namespace orvo
