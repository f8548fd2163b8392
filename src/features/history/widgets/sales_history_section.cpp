/*
 * Builds a captioned block, a title line above a framed table, and later feeds it. The constructor
 * asks the parent once whether the modern look is active and bakes colours, radius and margins
 * into style sheets, so a later move to another parent leaves the look as it was. After that,
 * setInputs is the one entry for data: it passes the rows to the table and sets the note beside
 * the title in the same call.
 */
#include "features/history/widgets/sales_history_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "features/management/widgets/shared/management_modern_scope.h"
#include "features/management/widgets/shared/management_table_style.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

SalesHistorySection::SalesHistorySection(const QString& title, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("salesHistorySection"));
  const bool modern = ManagementModernScope::isActive(parent);
  const ManagementTableStyle& style = modern ? ManagementTableStyle::modernStyle() : ManagementTableStyle::classicStyle();
  setAttribute(Qt::WA_StyledBackground, true);
  // The object name in the selector keeps this background off the nested frames, which are QFrames
  // too.
  setStyleSheet(QStringLiteral("QFrame#salesHistorySection { background: %1; }")
                    .arg(modern ? QStringLiteral("#FFFFFF") : QStringLiteral("#F2F2F2")));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* line = new QHBoxLayout;
  line->setSpacing(0);
  title_ = new QLabel(title, this);
  title_->setObjectName(QStringLiteral("salesHistorySectionTitle"));
  QFont titleFont = title_->font();
  titleFont.setPixelSize(modern ? 14 : 13);
  titleFont.setWeight(QFont::DemiBold);
  title_->setFont(titleFont);
  title_->setStyleSheet(QStringLiteral("color: %1;").arg(style.text.name()));
  line->addWidget(title_);
  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("salesHistorySectionNote"));
  QFont noteFont = note_->font();
  noteFont.setPixelSize(12);
  note_->setFont(noteFont);
  note_->setStyleSheet(QStringLiteral("color: #777777;"));
  line->addSpacing(8);
  line->addWidget(note_);
  // The spacings around the note stay when it is hidden, so the rule then starts 8 + 10 = 18
  // pixels after the title.
  note_->hide();
  line->addSpacing(10);
  auto* rule = new QFrame(this);
  rule->setFixedHeight(1);
  rule->setAttribute(Qt::WA_StyledBackground, true);
  rule->setStyleSheet(QStringLiteral("background: %1;").arg(style.border.name()));
  line->addWidget(rule, 1, Qt::AlignVCenter);
  column->addLayout(line);

  auto* frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("salesHistoryTableFrame"));
  frame->setAttribute(Qt::WA_StyledBackground, true);
  frame->setStyleSheet(QStringLiteral("QFrame#salesHistoryTableFrame { background: white; border: 1px solid %1; "
                                      "border-radius: %2px; }")
                           .arg(style.border.name())
                           .arg(modern ? 10 : 0));
  if (modern) addSoftShadow(frame, 12, 2, QColor(15, 23, 42, 20));
  auto* inside = new QVBoxLayout(frame);
  // In the modern look a square corner 4 pixels in lies about 8.5 pixels from the centre of the 10
  // pixel arc, so the table stays inside the rounded corner.
  const int inset = modern ? 4 : 1;
  inside->setContentsMargins(inset, inset, inset, inset);
  table_ = new SalesHistoryDataTable(frame);
  inside->addWidget(table_);
  column->addWidget(frame, 1);
}

void SalesHistorySection::setInputs(SalesHistoryTableInputs inputs, const std::optional<QString>& trailingNote) {
  table_->setInputs(std::move(inputs));
  note_->setText(trailingNote.value_or(QString()));
  // Visibility follows the optional, not the text: an empty string still counts as a note, while
  // nullopt clears and hides it.
  note_->setVisible(trailingNote.has_value());
}

QString SalesHistorySection::title() const { return title_->text(); }

// isVisibleTo ignores whether the section itself is on screen, so the note can be read before the
// window is shown.
QString SalesHistorySection::trailingNote() const { return note_->isVisibleTo(this) ? note_->text() : QString(); }

}  // namespace orvo
