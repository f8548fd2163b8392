#pragma once

// Pieces the pickers and panels of this folder share: labels for outside text (shown as plain text,
// never as markup, in the reading direction of the screen), the header of a panel, and the full-width
// choice button of the modern lists.
#include <QLabel>
#include <QPushButton>
#include <QString>

#include <functional>
#include <optional>

#include "features/pos/tables_ui/tables_ui_icons.h"
#include "platform/ui/look.h"
#include "platform/ui/reading_direction.h"

class QHBoxLayout;
class QScrollArea;

namespace orvo {

// A label of `px` logical pixels with a `role` of the sheet, showing `text` as plain text.
ReadingLabel* plainTextLabel(const QString& text, qreal px, QFont::Weight weight = QFont::Normal,
                             const char* role = nullptr, QWidget* parent = nullptr);

// A frameless scroll area that scrolls `content` up and down, both of them clear so that the panel's own
// fill shows through.
QScrollArea* plainScrollArea(QWidget* content, QWidget* parent);

// A panel header: an icon in `iconColor`, the title, room for extra controls (returned layout, before the
// close button) and a close button named "panelClose" that runs `onClose`.
QWidget* panelHeader(Look look, LineIcon icon, const QColor& iconColor, const QString& title,
                     std::function<void()> onClose, QHBoxLayout** extras = nullptr, QWidget* parent = nullptr);

// A full-width button of the modern lists: an icon, a title (and a subtitle below it), and a check mark at
// the end while chosen; the primary style when chosen, the secondary one otherwise.
class ModernChoiceButton : public QPushButton {
  Q_OBJECT

public:
  ModernChoiceButton(std::optional<LineIcon> icon, const QString& title, const QString& subtitle, bool chosen,
                     QWidget* parent = nullptr);
  bool isChosen() const { return chosen_; }
  QString title() const;
  QString subtitle() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

private:
  bool chosen_;
  ReadingLabel* title_;
  ReadingLabel* subtitle_;
};

}  // namespace orvo
