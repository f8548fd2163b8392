#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <map>
#include <vector>

#include "backend/auth/password_hash.h"
#include "backend/json.h"

namespace orvo::backend {

struct BackendUser {
  QString id;
  QString email;
  QStringList companyIds;
  QStringList branchIds;  // the only branches the user may work in; empty: every branch of the companies
  Json record;  // the user's fields as stored, without the password hash
  PasswordHash password;
};

// The back end's in-memory data: users, companies with their branches, and for every branch its resources
// (resource name -> list of records). New resources need no code here: a data file names them under a
// branch's "resources", or a route creates them on first use through records().
//
// Data file shape:
//   {"users": [{"id": 1, "email": "...", "password_hash": "pbkdf2-sha256$...", "company_ids": [1],
//               "branch_ids": [1] (optional), ...}],
//    "companies": [{"id": 1, ..., "branches": [{"id": 1, ..., "resources": {"products": [...]}}]}]}
// Ids may be numbers or text; lookups compare their text form.
class DataStore {
 public:
  // The text form of an id (1 -> "1", "a1" -> "a1"); empty for anything that cannot be an id.
  static QString idText(const Json& id);

  // Replace everything with the document's data. On error (with a reason naming the bad entry) nothing
  // changes.
  bool load(const Json& document, QString* error);
  bool loadFile(const QString& path, QString* error);

  // Users.
  const BackendUser* userById(const QString& id) const;
  const BackendUser* userByEmail(const QString& email) const;  // email compared ignoring case
  // The user when the email and password match; nullptr otherwise.
  const BackendUser* authenticate(const QString& email, const QString& password) const;
  bool belongsTo(const QString& userId, const QString& companyId) const;
  // The user belongs to the company and, when the user's branches are listed, the branch is one of them.
  bool mayUseBranch(const QString& userId, const QString& companyId, const QString& branchId) const;
  // Adds a user (record with "id", "email" and optionally "company_ids"); the password is stored hashed.
  // Throws std::invalid_argument when the id or email is missing or taken.
  const BackendUser& addUser(Json record, const QString& password,
                             int iterations = PasswordHash::kDefaultIterations);

  // Companies and branches, records in stored order.
  Json companies() const;
  const Json* company(const QString& companyId) const;
  Json branches(const QString& companyId) const;  // empty array for an unknown company
  Json branchesFor(const QString& userId, const QString& companyId) const;  // those the user may work in
  const Json* branch(const QString& companyId, const QString& branchId) const;
  bool hasBranch(const QString& companyId, const QString& branchId) const { return branch(companyId, branchId); }

  // A branch resource's records (a JSON array), created empty on first use. Throws std::out_of_range for an
  // unknown branch.
  Json& records(const QString& companyId, const QString& branchId, const QString& resource);
  // The record of that id in a branch resource; nullptr when there is none.
  Json* findRecord(const QString& companyId, const QString& branchId, const QString& resource, const QString& id);
  QStringList resourceNames(const QString& companyId, const QString& branchId) const;

 private:
  struct Branch {
    QString id;
    Json record;
    // Kept in a std::map so that a list stays where it is when another is added: a route may hold a
    // reference to one list while records() creates the next on first use.
    std::map<std::string, Json> resources;
  };
  struct Company {
    QString id;
    Json record;
    std::vector<Branch> branches;
  };

  const Branch* findBranch(const QString& companyId, const QString& branchId) const;

  std::deque<BackendUser> users_;  // a deque keeps handed-out users in place
  std::vector<Company> companies_;
};

}  // namespace orvo::backend
