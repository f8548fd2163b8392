/*
 * Builds the frame around a history page's body and the error line that the pages place in it. The
 * frame is chosen once from the modern flag, and in both forms closing is passed on to the
 * caller's onClose. An error line starts hidden and is then switched by showHistoryError() alone.
 */
#include "features/history/screens/history_screen_parts.h"

#include <QLabel>
#include <QVBoxLayout>

#include <optional>

#include "features/pos/dialogs/session_dialog_scaffold.h"
#include "features/pos/modern/pos_modern_page_shell.h"

namespace orvo {

// The page needs its object name before this call, because the classic style below selects by it,
// and it must not have a layout yet. onClose has to hold a callable: the modern branch calls it
// without a test.
void placeHistoryPageBody(QWidget* page, QWidget* body, bool modern, const QString& title, LineIcon modernIcon,
                          LineIcon classicIcon, std::function<void()> onClose) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // A plain QWidget subclass does not paint a style sheet background without this attribute.
  page->setAttribute(Qt::WA_StyledBackground, true);
  if (modern) {
    auto* shell = new PosModernPageShell(title, modernIcon, body, nullptr, page);
    shell->setObjectName(QStringLiteral("historyPageShell"));
    QObject::connect(shell, &PosModernPageShell::closeRequested, page, [onClose] { onClose(); });
    layout->addWidget(shell);
    return;
  }
  // Selecting by object name keeps the grey off the widgets inside the page.
  page->setStyleSheet(QStringLiteral("QWidget#%1 { background: #F2F2F2; }").arg(page->objectName()));
  QFrame* header = SessionDialogScaffold::header(classicIcon, onClose, title, page);
  header->setObjectName(QStringLiteral("historyPageHeader"));
  header->setAttribute(Qt::WA_StyledBackground, true);
  layout->addWidget(header);
  // The stretch gives body the height that the title bar leaves.
  layout->addWidget(body, 1);
}

QLabel* historyErrorLine(const QString& name, QWidget* parent) {
  auto* line = new QLabel(parent);
  line->setObjectName(name);
  line->setWordWrap(true);
  QFont font = line->font();
  font.setPixelSize(12);
  line->setFont(font);
  line->setStyleSheet(QStringLiteral("color: #D9534F; padding: 4px 12px;"));
  // An explicitly hidden child stays hidden when its parent is shown, so no empty line appears
  // with the page.
  line->hide();
  return line;
}

// The presence of an error decides, not its text: an error holding an empty string still shows the
// line.
void showHistoryError(QLabel* line, const std::optional<QString>& error) {
  line->setText(error.value_or(QString()));
  line->setVisible(error.has_value());
}

}  // namespace orvo
