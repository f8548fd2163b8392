/*
 * Asks a yes-or-no question in one of two looks and reduces every outcome to a plain bool.
 * showPosConfirmDialog() wraps the chosen look in a builder, shows it in a blurred shell and
 * waits; the buttons finish the shell with true or false. Both looks reach the shell through a
 * QPointer, so a click that comes after the shell is gone does nothing.
 */
#include "features/pos/dialogs/pos_confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/widgets/pos_blurred_dialog.h"
#include "features/pos/dialogs/pos_dialog_parts.h"
#include "features/pos/dialogs/session_dialog_scaffold.h"
#include "platform/l10n/translation_loader.h"
#include "platform/ui/look_icon.h"
#include "platform/ui/look_style_sheet.h"
#include "platform/ui/soft_shadow.h"

namespace orvo {

namespace {

// Stacks the scaffold's header, the wrapped message and the scaffold's footer without gaps, since
// each part brings its own margins or is given them here. The confirm colour is not used directly
// but turned into a footer tone.
QWidget* classicConfirm(PosBlurredDialogShell& dialog, const QColor& color, const QString& label,
                        const QString& message, const QString& title, const QString& cancelLabel) {
  QPointer<PosBlurredDialogShell> shell(&dialog);
  // One closure serves the header's close control and both footer buttons, so closing from the
  // header counts as a no.
  const auto answer = [shell](bool value) {
    if (shell) shell->finish(value);
  };
  QFrame* card = dialogCard(QStringLiteral("confirmDialog"), Look::Classic, false);
  card->setMinimumWidth(320);
  card->setMaximumWidth(420);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(SessionDialogScaffold::header(LineIcon::helpCircle, [answer] { answer(false); }, title, card));
  QLabel* text = dialogLabel(message, 14, QFont::Normal, "muted", card);
  text->setObjectName(QStringLiteral("confirmMessage"));
  text->setWordWrap(true);
  auto* body = new QVBoxLayout;
  body->setContentsMargins(16, 18, 16, 18);
  body->addWidget(text);
  column->addLayout(body);
  PosDialogFooter* footer = SessionDialogScaffold::footer(dialogToneForColor(color), label, false,
                                                          [answer] { answer(true); }, [answer] { answer(false); }, card);
  // An empty label leaves the text that the footer gave its cancel button.
  if (!cancelLabel.isEmpty()) footer->cancelButton()->setText(cancelLabel);
  column->addWidget(footer);
  return card;
}

// Here the confirm colour only settles one choice: a destructive colour brings the warning
// triangle, the error colour and the danger button, while any other brings the question mark, the
// primary colour and the primary button. The exact shade passed in is not shown.
QWidget* modernConfirm(PosBlurredDialogShell& dialog, const QColor& color, const QString& label,
                       const QString& message, const QString& title, const QString& cancelLabel) {
  QPointer<PosBlurredDialogShell> shell(&dialog);
  const bool destructive = isDestructiveConfirmColor(color);
  QFrame* card = dialogCard(QStringLiteral("confirmDialog"), Look::Modern, true);
  card->setMinimumWidth(320);
  card->setMaximumWidth(440);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(24, 24, 24, 20);
  column->setSpacing(12);

  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  auto* mark = new LookIcon(destructive ? LineIcon::alertTriangle : LineIcon::helpCircle,
                            destructive ? &ColorTokens::error : &ColorTokens::primary, 22, card);
  mark->setObjectName(destructive ? QStringLiteral("confirmIconDestructive") : QStringLiteral("confirmIconPrimary"));
  // Aligned to the top so that the mark stays beside the title when the message wraps over several
  // lines.
  top->addWidget(mark, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(6);
  QLabel* heading = dialogLabel(title, 17, QFont::DemiBold, "title", card);
  heading->setObjectName(QStringLiteral("dialogTitle"));
  heading->setWordWrap(true);
  texts->addWidget(heading);
  QLabel* text = dialogLabel(message, 14, QFont::Normal, "muted", card);
  text->setObjectName(QStringLiteral("confirmMessage"));
  text->setWordWrap(true);
  texts->addWidget(text);
  // The stretch gives the texts all the width the mark leaves, which is the width they wrap to.
  top->addLayout(texts, 1);
  column->addLayout(top);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  // The leading stretch pushes both buttons to the end side of the row.
  buttons->addStretch(1);
  // The modern alert's own cancel is a fixed English text in both languages.
  auto* cancel = new QPushButton(cancelLabel.isEmpty() ? QStringLiteral("Cancel") : cancelLabel, card);
  cancel->setObjectName(QStringLiteral("dialogCancel"));
  QObject::connect(cancel, &QPushButton::clicked, card, [shell] {
    if (shell) shell->finish(false);
  });
  buttons->addWidget(cancel);
  auto* confirm = new QPushButton(label, card);
  confirm->setObjectName(QStringLiteral("dialogPrimary"));
  confirm->setProperty("variant", destructive ? QStringLiteral("danger") : QStringLiteral("primary"));
  QObject::connect(confirm, &QPushButton::clicked, card, [shell] {
    if (shell) shell->finish(true);
  });
  buttons->addWidget(confirm);
  column->addLayout(buttons);
  return card;
}

}  // namespace

QCoro::Task<bool> showPosConfirmDialog(const QWidget* context, QColor confirmColor, QString confirmLabel,
                                       QString message, QString title, bool modern, QString cancelLabel) {
  // Everything is captured by value, so the builder holds its own copies of the texts and does not
  // depend on this coroutine's parameters.
  PosDialogBuilder builder = [=](PosBlurredDialogShell& dialog) -> QWidget* {
    return modern ? modernConfirm(dialog, confirmColor, confirmLabel, message, title, cancelLabel)
                  : classicConfirm(dialog, confirmColor, confirmLabel, message, title, cancelLabel);
  };
  auto shown = showPosBlurredDialog<bool>(context, std::move(builder));
  const std::optional<bool> answer = co_await std::move(shown);
  // A dialog closed without a value yields no answer, which counts as false, so a caller goes
  // ahead only on an explicit confirm.
  co_return answer.value_or(false);
}

}  // namespace orvo
