#pragma once

// What the catalogue editors (products, product groups, add-on groups) accept from the keyboard.
//
// Amounts. Money is carried as a double and a net price goes to the back end with six decimals, so an
// amount is taken only while six decimals of it are held exactly: up to kMaxCatalogueAmount. Larger
// amounts are refused with a message instead of being stored and coming back as nonsense.
//
// Names. A name loses its control characters (U+0000 to U+001F and U+007F: NUL, ESC, tabs, line
// breaks) and its bidirectional embedding, override and isolate characters (U+202A to U+202E, U+2066 to
// U+2069), as the back end stores it, and keeps at most kMaxCatalogueNameLength UTF-16 units, the length
// a back-end text column holds; blanks around it are trimmed.
#include <QString>
#include <QStringList>

#include <optional>

namespace orvo {

inline constexpr double kMaxCatalogueAmount = 999'999'999.99;
inline constexpr int kMaxCatalogueNameLength = 255;

// Why an entered amount cannot be taken: the key under "management.panels.amount_errors".
enum class CatalogueAmountProblem { notANumber, tooLarge };
QString catalogueAmountProblemKey(CatalogueAmountProblem problem);

struct CatalogueAmount {
  double value = 0;
  std::optional<CatalogueAmountProblem> problem;
};

// An entered amount: blanks around allowed, Arabic-Indic and Eastern Arabic-Indic digits and the Arabic
// decimal separator read as their Latin forms, digits with at most one "." and nothing else. Empty text
// reads as 0. Anything else, or an amount above kMaxCatalogueAmount, carries its problem.
CatalogueAmount readCatalogueAmount(const QString& text);

// The translated message of the problem.
QString catalogueAmountMessage(CatalogueAmountProblem problem);

// The name as stored: control and bidirectional override characters dropped, trimmed, at most
// kMaxCatalogueNameLength units
// (a surrogate pair is never split).
QString cleanCatalogueName(const QString& text);

// What storing a typed name changes beyond the blanks around it: its control characters go, and it is
// cut to kMaxCatalogueNameLength units.
struct CatalogueNameChange {
  bool cleaned = false;
  bool cut = false;
};
CatalogueNameChange catalogueNameChange(const QString& typed);
// The notice that tells the user that names were saved other than typed, or an empty text when each
// of them was saved as typed.
QString catalogueNameNotice(const QStringList& typed);

// An amount written for an input: a whole amount without decimals (100), any other with two (86.96).
// An amount within a few millionths of a whole one counts as whole (a gross price worked out from a
// six-decimal net). Amounts beyond what a 64-bit count holds are written in full, never wrapped.
QString catalogueAmountText(double value);

}  // namespace orvo
