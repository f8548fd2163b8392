/*
 * Loads users, companies and branches from JSON, checks them and answers lookups from memory.
 * load() builds new containers and swaps them in at the end; loadFile() only adds reading and
 * parsing, and addUser() passes through the same readUser() checks as loaded users. Lookups scan
 * in stored order and compare ids as text, so callers convert ids with idText() first. Changes to
 * a branch's records go through the references that records() and findRecord() return, and nothing
 * here writes them back to disk.
 */
#include "backend/data/data_store.h"

#include <QFile>

#include <stdexcept>

namespace orvo::backend {

namespace {

// Names a list entry in error messages: at("users", 2) gives "users[2]".
QString at(const char* list, std::size_t index) {
  return QStringLiteral("%1[%2]").arg(QLatin1String(list)).arg(index);
}

// Text of another JSON type becomes empty, so a numeric email is reported as missing.
QString textOf(const Json& value) {
  return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// Reads one user entry; an error names the entry and what is wrong with it.
std::optional<BackendUser> readUser(const Json& entry, const QString& where, QString* error) {
  // Writes through error without a null check, so callers must pass a real string. Returning
  // nullopt lets each check leave readUser in one statement.
  auto fail = [&](const QString& why) {
    *error = where + QStringLiteral(": ") + why;
    return std::nullopt;
  };
  if (!entry.is_object()) return fail(QStringLiteral("not an object"));
  // This also rejects a record given to addUser() that still holds a plain "password" field.
  if (entry.contains("password")) return fail(QStringLiteral("store a \"password_hash\", never a password"));
  const QString id = DataStore::idText(entry.value("id", Json()));
  if (id.isEmpty()) return fail(QStringLiteral("missing id"));
  const QString email = textOf(entry.value("email", Json())).trimmed();
  if (email.isEmpty()) return fail(QStringLiteral("missing email"));
  const auto hash = PasswordHash::parse(textOf(entry.value("password_hash", Json())));
  if (!hash) return fail(QStringLiteral("missing or malformed password_hash"));
  QStringList companyIds;
  const Json companies = entry.value("company_ids", Json::array());
  if (!companies.is_array()) return fail(QStringLiteral("company_ids is not a list"));
  for (const Json& companyId : companies) companyIds.append(DataStore::idText(companyId));
  QStringList branchIds;
  const Json branches = entry.value("branch_ids", Json::array());
  if (!branches.is_array()) return fail(QStringLiteral("branch_ids is not a list"));
  for (const Json& branchId : branches) branchIds.append(DataStore::idText(branchId));
  Json record = entry;
  // The hash lives on only in its parsed form, so code that sends the record out does not carry it
  // along.
  record.erase("password_hash");
  return BackendUser{id, email, companyIds, branchIds, std::move(record), *hash};
}

}  // namespace

// The unsigned test comes first because is_number_integer() is also true for unsigned values, and
// reading one above the signed maximum as qint64 would change it. Fractions, booleans and null
// give an empty text, which callers treat as a missing id.
QString DataStore::idText(const Json& id) {
  if (id.is_string()) return QString::fromStdString(id.get<std::string>());
  if (id.is_number_unsigned()) return QString::number(id.get<quint64>());
  if (id.is_number_integer()) return QString::number(id.get<qint64>());
  return {};
}

// error may be null. A successful load replaces the containers, so pointers and references handed
// out earlier must not be used afterwards.
bool DataStore::load(const Json& document, QString* error) {
  QString reason;
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    return false;
  };
  if (!document.is_object()) return fail(QStringLiteral("the data is not a JSON object"));

  std::deque<BackendUser> users;
  const Json userList = document.value("users", Json::array());
  if (!userList.is_array()) return fail(QStringLiteral("users is not a list"));
  for (std::size_t i = 0; i < userList.size(); ++i) {
    auto user = readUser(userList[i], at("users", i), &reason);
    if (!user) return fail(reason);
    // Checked against the users accepted so far, so the later entry is the one reported. Emails
    // that differ only in case clash, because userByEmail() could not tell them apart.
    for (const BackendUser& other : users) {
      if (other.id == user->id || other.email.compare(user->email, Qt::CaseInsensitive) == 0) {
        return fail(at("users", i) + QStringLiteral(": id or email used twice"));
      }
    }
    users.push_back(std::move(*user));
  }

  std::vector<Company> companies;
  const Json companyList = document.value("companies", Json::array());
  if (!companyList.is_array()) return fail(QStringLiteral("companies is not a list"));
  for (std::size_t i = 0; i < companyList.size(); ++i) {
    const Json& entry = companyList[i];
    const QString where = at("companies", i);
    if (!entry.is_object()) return fail(where + QStringLiteral(": not an object"));
    Company company{idText(entry.value("id", Json())), entry, {}};
    if (company.id.isEmpty()) return fail(where + QStringLiteral(": missing id"));
    for (const Company& other : companies) {
      if (other.id == company.id) return fail(where + QStringLiteral(": id used twice"));
    }
    // Branches are kept in their own structs, so the company's record goes out without them and
    // there is no second copy to keep in step.
    company.record.erase("branches");
    const Json branchList = entry.value("branches", Json::array());
    if (!branchList.is_array()) return fail(where + QStringLiteral(": branches is not a list"));
    for (std::size_t j = 0; j < branchList.size(); ++j) {
      const Json& branchEntry = branchList[j];
      // Gives a path such as "companies[0].branches[1]".
      const QString branchWhere = where + u'.' + at("branches", j);
      if (!branchEntry.is_object()) return fail(branchWhere + QStringLiteral(": not an object"));
      Branch branch{idText(branchEntry.value("id", Json())), branchEntry, Json::object()};
      if (branch.id.isEmpty()) return fail(branchWhere + QStringLiteral(": missing id"));
      // Branch ids need to be unique only within their company, which is why branch lookups also
      // take the company's id.
      for (const Branch& other : company.branches) {
        if (other.id == branch.id) return fail(branchWhere + QStringLiteral(": id used twice"));
      }
      // As with the branches above, the lists are held apart, so branch() and branches() return
      // the set-up fields without the records.
      branch.record.erase("resources");
      const Json resources = branchEntry.value("resources", Json::object());
      if (!resources.is_object()) return fail(branchWhere + QStringLiteral(": resources is not an object"));
      for (const auto& [name, list] : resources.items()) {
        if (!list.is_array()) {
          return fail(branchWhere + QStringLiteral(": resource \"%1\" is not a list").arg(QString::fromStdString(name)));
        }
      }
      for (const auto& [name, list] : resources.items()) branch.resources[name] = list;
      company.branches.push_back(std::move(branch));
    }
    companies.push_back(std::move(company));
  }

  // The members are first touched here, after the last check that can fail.
  users_ = std::move(users);
  companies_ = std::move(companies);
  return true;
}

bool DataStore::loadFile(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
    return false;
  }
  const QByteArray bytes = file.readAll();
  // The final false turns exceptions off, so malformed text gives a discarded value to test
  // instead of a throw.
  const Json document = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
  if (document.is_discarded()) {
    if (error) *error = QStringLiteral("%1 is not valid JSON").arg(path);
    return false;
  }
  QString reason;
  if (!load(document, &reason)) {
    if (error) *error = path + QStringLiteral(": ") + reason;
    return false;
  }
  return true;
}

// The pointer stays valid while addUser() appends further users, but not across a load().
const BackendUser* DataStore::userById(const QString& id) const {
  for (const BackendUser& user : users_) {
    if (user.id == id) return &user;
  }
  return nullptr;
}

const BackendUser* DataStore::userByEmail(const QString& email) const {
  // Stored emails were trimmed by readUser(), so the wanted one is trimmed to match.
  const QString wanted = email.trimmed();
  for (const BackendUser& user : users_) {
    if (user.email.compare(wanted, Qt::CaseInsensitive) == 0) return &user;
  }
  return nullptr;
}

// An unknown email and a wrong password give the same nullptr, so the caller cannot tell which one
// failed.
const BackendUser* DataStore::authenticate(const QString& email, const QString& password) const {
  const BackendUser* user = userByEmail(email);
  return user && user->password.verify(password) ? user : nullptr;
}

bool DataStore::belongsTo(const QString& userId, const QString& companyId) const {
  const BackendUser* user = userById(userId);
  return user && user->companyIds.contains(companyId);
}

// A user with branchIds ["2"] is refused branch "1"; with an empty list he passes for both. The
// branch is not looked up, so true does not mean that it exists. The listed ids carry no company,
// so "2" counts in each company the user belongs to.
bool DataStore::mayUseBranch(const QString& userId, const QString& companyId, const QString& branchId) const {
  const BackendUser* user = userById(userId);
  return user && user->companyIds.contains(companyId) && (user->branchIds.isEmpty() || user->branchIds.contains(branchId));
}

// Sets the hash first, replacing one already in the record, because readUser() refuses a user
// without it. The returned reference stays valid as more users are added.
const BackendUser& DataStore::addUser(Json record, const QString& password, int iterations) {
  record["password_hash"] = PasswordHash::create(password, iterations).encoded().toStdString();
  QString error;
  auto user = readUser(record, QStringLiteral("user"), &error);
  if (!user) throw std::invalid_argument(error.toStdString());
  if (userById(user->id) || userByEmail(user->email)) throw std::invalid_argument("user id or email taken");
  users_.push_back(std::move(*user));
  return users_.back();
}

Json DataStore::companies() const {
  Json list = Json::array();
  for (const Company& company : companies_) list.push_back(company.record);
  return list;
}

const Json* DataStore::company(const QString& companyId) const {
  for (const Company& company : companies_) {
    if (company.id == companyId) return &company.record;
  }
  return nullptr;
}

Json DataStore::branches(const QString& companyId) const {
  Json list = Json::array();
  for (const Company& company : companies_) {
    if (company.id != companyId) continue;
    for (const Branch& branch : company.branches) list.push_back(branch.record);
  }
  return list;
}

// A user outside the company gets an empty list, since mayUseBranch() refuses each branch.
Json DataStore::branchesFor(const QString& userId, const QString& companyId) const {
  Json list = Json::array();
  for (const Json& branch : branches(companyId)) {
    if (mayUseBranch(userId, companyId, idText(branch.value("id", Json())))) list.push_back(branch);
  }
  return list;
}

const DataStore::Branch* DataStore::findBranch(const QString& companyId, const QString& branchId) const {
  for (const Company& company : companies_) {
    if (company.id != companyId) continue;
    for (const Branch& branch : company.branches) {
      if (branch.id == branchId) return &branch;
    }
  }
  return nullptr;
}

const Json* DataStore::branch(const QString& companyId, const QString& branchId) const {
  const Branch* found = findBranch(companyId, branchId);
  return found ? &found->record : nullptr;
}

Json& DataStore::records(const QString& companyId, const QString& branchId, const QString& resource) {
  // The cast lets this method share the const lookup; the branch itself belongs to a non-const
  // store here.
  auto* found = const_cast<Branch*>(findBranch(companyId, branchId));
  if (!found) {
    throw std::out_of_range("no branch " + branchId.toStdString() + " in company " + companyId.toStdString());
  }
  // operator[] inserts a null for a new name, which the next line turns into an empty array so
  // that callers can append at once.
  Json& list = found->resources[resource.toStdString()];
  if (!list.is_array()) list = Json::array();
  return list;
}

Json* DataStore::findRecord(const QString& companyId, const QString& branchId, const QString& resource,
                            const QString& id) {
  // Tested first because records() throws for an unknown branch, while a lookup should just find
  // nothing.
  if (!hasBranch(companyId, branchId)) return nullptr;
  // Looking in a resource not used before creates its empty list. The returned pointer leads into
  // the array, so adding or removing records there can invalidate it.
  for (Json& record : records(companyId, branchId, resource)) {
    if (record.is_object() && idText(record.value("id", Json())) == id) return &record;
  }
  return nullptr;
}

// Names come in the map's sorted order and include lists that records() created empty. An unknown
// branch gives no names.
QStringList DataStore::resourceNames(const QString& companyId, const QString& branchId) const {
  QStringList names;
  if (const Branch* found = findBranch(companyId, branchId)) {
    for (const auto& [name, list] : found->resources) names.append(QString::fromStdString(name));
  }
  return names;
}

}  // namespace orvo::backend
