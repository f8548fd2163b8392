#pragma once

// The catalogue session key: user id + ":" + company id + ":" + branch id while a user is signed in and
// the tenant state is ready with a company and a branch chosen; nothing otherwise. The selling state that
// belongs to one user, company and branch starts afresh whenever it changes.
#include <QString>

#include <optional>

#include "core/database/catalog_scope.h"
#include "platform/reactive/provider.h"

namespace orvo {

namespace providers {
std::optional<QString> computePosSessionKey(Ref& ref);
}  // namespace providers

extern const Provider<std::optional<QString>> posCatalogSessionKeyProvider;

// The company (second part) and branch (third part) of a session key; nothing for a key of fewer than
// three parts or with an empty company or branch.
std::optional<CatalogScope> catalogScopeFromSessionKey(const std::optional<QString>& key);

}  // namespace orvo
