// Switches the stored tenant back and forth between two whole pairs for as long as it runs, printing a
// line after each switch (and one on its error output for each switch the store refused); the session tests
// kill it at any moment and read what the store kept.
#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <memory>

#include "core/services/session_storage.h"
#include "core/services/session_write_error.h"
#include "platform/prefs/preference_store.h"
#include "platform/secrets/in_memory_secret_store.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  auto session = std::make_shared<orvo::SessionStorage>(orvo::PreferenceStore::open(QString::fromLocal8Bit(argv[1])),
                                                        std::make_shared<orvo::InMemorySecretStore>());
  for (int round = 0;; ++round) {
    const QString id = round % 2 == 0 ? QStringLiteral("54") : QStringLiteral("55");
    orvo::Company company;
    company.id = id;
    company.name = QStringLiteral("Company ") + id;
    orvo::Branch branch;
    branch.id = id;
    branch.name = QStringLiteral("Branch ") + id;
    branch.companyId = id;
    orvo::AuthUser user;
    user.id = QStringLiteral("1");
    user.email = QStringLiteral("cashier@orvo.test");
    user.companyId = id;
    user.branchId = id;
    user.companyName = company.name;
    user.branchName = branch.name;
    try {
      session->saveTenantSelection(company, branch, user);
    } catch (const orvo::SessionWriteError& refused) {
      // As the program's own callers do: the switch is reported, the stored pair stays the earlier one.
      std::fprintf(stderr, "not saved %s: %s\n", qPrintable(id), refused.what());
      std::fflush(stderr);
      continue;
    }
    std::printf("saved %s\n", qPrintable(id));
    std::fflush(stdout);
  }
}
