#pragma once

// Pieces both history pages share: the page frame (the modern page shell, or a plain page under a title
// bar) and the red error line.
#include <QString>

#include <functional>
#include <optional>

#include "platform/ui/line_icons.h"

class QLabel;
class QWidget;

namespace orvo {

// Puts `body` in `page` (which gets a vertical layout): inside the modern page shell titled `title` with
// `modernIcon`, or under a title bar with `classicIcon` whose close button runs `onClose`.
void placeHistoryPageBody(QWidget* page, QWidget* body, bool modern, const QString& title, LineIcon modernIcon,
                          LineIcon classicIcon, std::function<void()> onClose);
// A red 12-pixel line, hidden while empty.
QLabel* historyErrorLine(const QString& name, QWidget* parent);
void showHistoryError(QLabel* line, const std::optional<QString>& error);

}  // namespace orvo
