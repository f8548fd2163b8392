#pragma once

// How the back end stores the names people type for roles and catalogue records, and how it tells a role
// name that only looks reserved.
//
// Catalogue names (products, product groups, add-on groups and their options) lose their control
// characters (U+0000 to U+001F, U+007F) and the bidirectional embedding, override and isolate characters
// (U+202A to U+202E, U+2066 to U+2069), which would turn the text around it on every screen and receipt
// that shows it; blanks around the name are trimmed. The back office's editors clean names the same way
// before they send them.
//
// Role names are stored in their compatibility form (NFKC: full-width letters become plain ones) without
// control or format characters (zero-width characters, the soft hyphen, direction marks), so that what is
// stored is what a reader sees.
#include <QString>

namespace orvo::backend {

// A catalogue name as stored: control and bidirectional override characters dropped, trimmed.
QString cleanCatalogueRecordName(const QString& name);

// A role name as stored: NFKC, control and format characters dropped, trimmed.
QString normalizedRoleName(const QString& name);

// The form in which role names are compared with the reserved ones: the stored form, marks over letters
// dropped, the Greek, Cyrillic and small-capital letters that look like Latin ones read as those, dotted
// and dotless i read as i, case-folded. Only for comparing: never stored nor shown.
QString reservedNameFold(const QString& name);

}  // namespace orvo::backend
