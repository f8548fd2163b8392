#pragma once

// The business shifts section of the back office: the branch's shifts in a table beside the side editor
// NewShiftPanel, and deleting the selected shift after a question. The table and an open editor stay
// through reloads, so a save that reloads the list ends in its editor.
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QWidget>

#include <optional>

#include "core/models/business_shift.h"
#include "features/management/widgets/staff/staff_section_base.h"

class QLineEdit;
class QPushButton;

namespace orvo {

class ManagementEditorScaffold;

// The seven day names from Saturday to Friday.
const QStringList& shiftWeekDays();

class NewShiftPanel : public QWidget {
  Q_OBJECT

public:
  NewShiftPanel(ProviderContainer& container, std::optional<BusinessShift> shift, QWidget* parent = nullptr);

  bool isEdit() const { return shift_.has_value(); }
  ManagementEditorScaffold* scaffold() const { return scaffold_; }
  QLineEdit* nameField() const { return name_; }
  QPushButton* dayChip(const QString& day) const;
  QPushButton* timeBox(bool start) const { return start ? startBox_ : endBox_; }
  QTime startTime() const { return start_; }
  QTime endTime() const { return end_; }
  void setTime(bool start, const QTime& time);
  const QSet<QString>& chosenDays() const { return days_; }
  void toggleDay(const QString& day);
  // Not saving, a name with a visible character, and at least one of the seven days chosen.
  bool canSave() const;
  bool isSaving() const { return saving_; }
  void save();

Q_SIGNALS:
  void saved(const QString& name);
  void closed();

private:
  void refresh();
  void pickTime(bool start);

  ProviderContainer& container_;
  std::optional<BusinessShift> shift_;
  ManagementEditorScaffold* scaffold_ = nullptr;
  QLineEdit* name_;
  QPushButton* startBox_;
  QPushButton* endBox_;
  QList<QPushButton*> chips_;
  QTime start_{9, 0};
  QTime end_{17, 0};
  QSet<QString> days_;
  bool touched_ = false;
  bool saving_ = false;
};

class ManagementShiftsView : public StaffSectionBase {
  Q_OBJECT

public:
  explicit ManagementShiftsView(ProviderContainer& container, QWidget* parent = nullptr);

  const QList<BusinessShift>& shifts() const { return shifts_; }
  QString selectedId() const { return selectedId_; }
  NewShiftPanel* shiftEditor() const { return editor_; }

  void select(const QString& shiftId);
  void openNew() override;
  void openEdit() override;
  void refreshList() override;
  void deleteSelected();

protected:
  void rebuildToolbar() override;
  void redraw() override;

private:
  void openEditorFor(std::optional<BusinessShift> shift);
  std::optional<BusinessShift> selectedShift() const;

  QList<BusinessShift> shifts_;
  QString selectedId_;
  QPointer<NewShiftPanel> editor_;
};

}  // namespace orvo
