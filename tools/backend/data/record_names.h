#pragma once

// How the back end stores the names people type for roles and catalogue records (a role name that only
// looks reserved is told by isReservedRoleName, auth/branch_access.h).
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

// A role name as stored: NFKC, control and format characters and line and paragraph separators dropped, trimmed.
QString normalizedRoleName(const QString& name);

}  // namespace orvo::backend
