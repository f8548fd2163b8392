// The side menu's entries that open a page over the selling screen, and a user who may open every one.
#pragma once

#include <string>
#include <vector>

#include "backend/data/data_store.h"

namespace orvo::test {

struct SideMenuPage {
  const char* entry;  // the menu entry's object name
  const char* page;   // the object name of the page it opens
};

inline constexpr SideMenuPage kSideMenuPages[] = {
    {"posMenuManagement", "managementScreen"},
    {"posMenuSalesHistory", "salesHistoryScreen"},
    {"posMenuCashierView", "cashierViewScreen"},
    {"posMenuUserInfo", "userProfileScreen"},
};

// The keys every user of the first branch gets so that the back office and the histories open.
inline const std::vector<std::string> kSideMenuPageKeys{"view.invoice", "view.products"};

inline void allowSideMenuPages(backend::DataStore& data) {
  auto& users = data.records(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("branch_users"));
  for (auto& user : users) {
    user["authorization"]["mode"] = "direct";
    user["authorization"]["permission_keys"] = kSideMenuPageKeys;
  }
}

}  // namespace orvo::test
