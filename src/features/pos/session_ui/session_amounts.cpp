/*
 * Handles typed amounts in two stages: the field filters cut characters out during editing, and
 * the parsers decide later whether the rest is a number. The filters let unfinished text through,
 * such as a lone point or, in cash fields, "1.2.3", so callers still have to handle an empty
 * result.
 */
#include "features/pos/session_ui/session_amounts.h"

#include <QLineEdit>

namespace orvo {
namespace {

// Rewrites the field to `kept` after an edit, keeping the caret where the user typed.
void replaceEdited(QLineEdit* field, const QString& typed, const QString& kept) {
  if (kept == typed) return;
  // The caret steps back by the number of characters dropped: "12a" with the caret at 3 keeps "12"
  // and puts it at 2.
  const int caret = field->cursorPosition() - static_cast<int>(typed.size() - kept.size());
  // setText does not emit textEdited, so the filter is not called again.
  field->setText(kept);
  field->setCursorPosition(std::clamp(caret, 0, static_cast<int>(kept.size())));
}

}  // namespace

std::optional<double> parseSessionCashAmount(const QString& text) {
  static const QRegularExpression number(QStringLiteral(R"(^(\d+\.?\d*|\.\d+)$)"));
  QString cleaned = text.trimmed();
  // "1,250.50" reads as 1250.5 here; parseMovementAmount has no such step and refuses it.
  cleaned.remove(QLatin1Char(','));
  if (!number.match(cleaned).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = cleaned.toDouble(&ok);
  if (!ok || value < 0) return std::nullopt;
  return value;
}

std::optional<double> parseMovementAmount(const QString& text) {
  static const QRegularExpression number(QStringLiteral(R"(^(\d+\.?\d*|\.\d+)$)"));
  const QString cleaned = text.trimmed();
  if (!number.match(cleaned).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = cleaned.toDouble(&ok);
  if (!ok || !(value > 0)) return std::nullopt;
  return value;
}

QString keepMovementAmountPrefix(const QString& text) {
  static const QRegularExpression prefix(QStringLiteral(R"(^\d*\.?\d{0,2})"));
  return prefix.match(text).captured(0);
}

void filterCashAmountField(QLineEdit* field) {
  QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& typed) {
    QString kept;
    for (QChar c : typed) {
      if ((c >= u'0' && c <= u'9') || c == u'.') kept += c;
    }
    replaceEdited(field, typed, kept);
  });
}

void filterMovementAmountField(QLineEdit* field) {
  QObject::connect(field, &QLineEdit::textEdited, field,
                   [field](const QString& typed) { replaceEdited(field, typed, keepMovementAmountPrefix(typed)); });
}

}  // namespace orvo
