// The payment methods of the sale: the cache first, refreshes that fall back on it, lists that never cross
// from one branch to another, and the icon of each method in both looks.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "core/models/pos_payment_method.h"
#include "core/repositories/pos_payment_methods_repository.h"
#include "features/auth/providers/auth_provider.h"
#include "features/pos/providers/pos_payment_methods_provider.h"
#include "platform/async/spawn.h"
#include "platform/ui/line_icons.h"
#include "support/selling_fixture.h"
#include "support/qcoro_test.h"
#include "support/wait_until.h"
#include "tenant_switching.h"

namespace orvo::test {
namespace {

QStringList keysOf(const QList<PosPaymentMethod>& methods) {
  QStringList keys;
  for (const PosPaymentMethod& method : methods) keys << method.methodKey;
  return keys;
}

TEST(PaymentMethodIconsTest, NamesInAnySpellingAndFallbacksByKey) {
  struct Case {
    const char* key;
    std::optional<QString> icon;
    PaymentFilledIcon filled;
    PaymentLineIcon line;
  };
  const Case cases[] = {
      {"card", QStringLiteral("credit-card"), PaymentFilledIcon::creditCard, PaymentLineIcon::creditCard},
      {"card", QStringLiteral("CREDIT_CARD"), PaymentFilledIcon::creditCard, PaymentLineIcon::creditCard},
      {"other", QStringLiteral("Credit Card"), PaymentFilledIcon::creditCard, PaymentLineIcon::creditCard},
      // Written already joined, the name is not known: the key decides.
      {"wallet_pay", QStringLiteral("creditCard"), PaymentFilledIcon::wallet, PaymentLineIcon::wallet},
      {"visa_card", std::nullopt, PaymentFilledIcon::creditCard, PaymentLineIcon::wallet},
      {"bank transfer", std::nullopt, PaymentFilledIcon::bankBuilding, PaymentLineIcon::landmark},
      {"cash", QStringLiteral("  "), PaymentFilledIcon::banknotes, PaymentLineIcon::banknote},
      {"mada", QStringLiteral("smartphone-nfc"), PaymentFilledIcon::nfc, PaymentLineIcon::smartphoneNfc},
      {"mada", QStringLiteral("nfc"), PaymentFilledIcon::nfc, PaymentLineIcon::creditCard},
      {"cash", QStringLiteral("building-2"), PaymentFilledIcon::bankBuilding, PaymentLineIcon::officeBuilding},
  };
  for (const Case& c : cases) {
    PosPaymentMethod method;
    method.methodKey = QString::fromLatin1(c.key);
    method.icon = c.icon;
    EXPECT_EQ(paymentMethodMaterialIcon(method), c.filled) << c.key << " " << c.icon.value_or("-").toStdString();
    EXPECT_EQ(paymentMethodModernIcon(method), c.line) << c.key << " " << c.icon.value_or("-").toStdString();
  }
  EXPECT_EQ(normalizePaymentIconName(QStringLiteral("credit card")), QStringLiteral("creditCard"));
  EXPECT_EQ(normalizePaymentIconName(QStringLiteral("wallet--cards_x")), QStringLiteral("walletCardsX"));
  EXPECT_EQ(normalizePaymentIconName(std::nullopt), QString());
}

// The line set draws every icon name of its table as an icon of its own: no two names share a drawing.
TEST(PaymentMethodIconsTest, EachNamedLineIconIsDrawnAsItsOwn) {
  const char* names[] = {"banknote",   "credit-card",        "wallet",      "wallet-cards", "wallet-minimal",
                         "landmark",   "handshake",          "qr-code",     "smartphone",   "smartphone-nfc",
                         "coins",      "circle-dollar-sign", "dollar-sign", "receipt",      "receipt-text",
                         "building-2", "building"};
  const auto drawn = [](LineIcon icon) {
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintLineIcon(painter, icon, QRectF(0, 0, 48, 48), Qt::black);
    return image;
  };
  std::vector<std::pair<QString, QImage>> seen;
  for (const char* name : names) {
    PosPaymentMethod method;
    method.methodKey = QStringLiteral("other");
    method.icon = QString::fromLatin1(name);
    const QImage image = drawn(paymentMethodLineIcon(method));
    for (const auto& [earlier, picture] : seen) {
      EXPECT_NE(picture, image) << name << " is drawn as " << earlier.toStdString();
    }
    seen.emplace_back(QString::fromLatin1(name), image);
  }
  // A name the table lacks still falls back by the key.
  PosPaymentMethod unknown;
  unknown.methodKey = QStringLiteral("other");
  unknown.icon = QStringLiteral("sparkles");
  EXPECT_EQ(drawn(paymentMethodLineIcon(unknown)), seen[2].second);
}

class PaymentMethodsTest : public SellingFixture {
protected:
  QList<PosPaymentMethod> shown() { return container().read(posPaymentMethodsListProvider); }
  QList<PosPaymentMethod> loaded() { return runTask(container().future(posPaymentMethodsProvider)); }
  PosPaymentMethodsNotifier& methods() { return container().notifier(posPaymentMethodsProvider); }
  static QString path(const char* company = "1", const char* branch = "1") {
    return branchPath("payment-methods", company, branch);
  }
};

TEST_F(PaymentMethodsTest, TheCacheServesTheNextStartWithoutARequest) {
  signIn();
  EXPECT_EQ(keysOf(loaded()), (QStringList{"cash", "card", "mada"}));  // the inactive one left out
  ORVO_WAIT_TRUE(runTask(container().read(posPaymentMethodsRepositoryProvider)->hasCache(kDemoBranch)));

  restart();
  backend().clearRequests();
  runTask(container().future(authProvider));  // the stored session, without sign-in
  runTask(container().future(tenantProvider));
  const auto watch = container().listen(posPaymentMethodsListProvider, [](auto, auto) {});
  EXPECT_EQ(keysOf(loaded()), (QStringList{"cash", "card", "mada"}));
  EXPECT_EQ(keysOf(shown()), (QStringList{"cash", "card", "mada"}));
  EXPECT_TRUE(requestsTo(path()).empty());
}

TEST_F(PaymentMethodsTest, ARefreshFallsBackOnTheCacheAndFailsOnlyWithoutOne) {
  signIn();
  backend().failNext("GET", path(), 503, backend::Json{{"message", "Payments are down."}});
  EXPECT_TRUE(loaded().isEmpty()) << "a first load without network shows nothing, and no error";
  EXPECT_FALSE(container().read(posPaymentMethodsProvider).hasError());

  backend().failNext("GET", path(), 503, backend::Json{{"message", "Payments are down."}});
  try {
    runTask(methods().refreshFromApiFor(QStringLiteral("1"), QStringLiteral("1")));
    ADD_FAILURE() << "a refresh without network and without cache must fail";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Payments are down.");
  }

  runTask(methods().refreshFromApi());
  EXPECT_EQ(shown().size(), 3);
  records("payment_methods") = backend::Json::array();
  backend().failNext("GET", path(), 503, backend::Json{{"message", "Payments are down."}});
  runTask(methods().refreshFromApi());  // the cached list again, no failure
  EXPECT_EQ(keysOf(shown()), (QStringList{"cash", "card", "mada"}));
}

TEST_F(PaymentMethodsTest, AListFetchedForOneBranchIsNeverShownInAnother) {
  signIn(kOwnerEmail, kOwnerPassword);
  chooseOwnerBranch(container(), "21");
  records("payment_methods", "21", "21") = backend::Json::array({{{"id", 1}, {"method", "cash"}, {"name", "Cash"}}});
  records("payment_methods", "21", "22") = backend::Json::array({{{"id", 7}, {"method", "mada"}, {"name", "Mada"}}});
  const auto watch = container().listen(posPaymentMethodsListProvider, [](auto, auto) {});
  EXPECT_EQ(keysOf(loaded()), QStringList{"cash"});

  // A refresh for branch 21 is under way when the cashier switches to branch 22.
  backend().setDelay("GET", path("21", "21"), 400);
  QCoro::Task<> late = methods().refreshFromApiFor(QStringLiteral("21"), QStringLiteral("21"));
  chooseOwnerBranch(container(), "22");
  ORVO_WAIT_EQ(keysOf(shown()), QStringList{"mada"});
  runTask(std::move(late));
  EXPECT_EQ(keysOf(shown()), QStringList{"mada"});
  EXPECT_EQ(keysOf(loaded()), QStringList{"mada"});

  // Asked for a branch that is not the selected one, nothing is fetched (the client would bring the
  // selected branch's list) and nothing is shown.
  backend().clearRequests();
  runTask(methods().refreshFromApiFor(QStringLiteral("21"), QStringLiteral("21")));
  EXPECT_TRUE(requestsTo(path("21", "21")).empty());
  EXPECT_EQ(keysOf(shown()), QStringList{"mada"});
}

TEST_F(PaymentMethodsTest, LoadsOfOneBranchShareOneRequest) {
  signIn();
  backend().setDelay("GET", path(), 200);
  QCoro::Task<QList<PosPaymentMethod>> first = container().future(posPaymentMethodsProvider);
  QCoro::Task<QList<PosPaymentMethod>> second = container().future(posPaymentMethodsProvider);
  EXPECT_EQ(runTask(std::move(first)).size(), 3);
  EXPECT_EQ(runTask(std::move(second)).size(), 3);
  EXPECT_EQ(requestsTo(path()).size(), 1u);
}

// The fetch a refresh starts is shared with the loads that come meanwhile: when the refresh's starter goes
// (a screen closed), the fetch still ends for the others.
TEST_F(PaymentMethodsTest, ASharedFetchOutlivesTheCallerThatStartedIt) {
  signIn();
  backend().setDelay("GET", path(), 400);
  auto starter = std::make_unique<QObject>();
  spawn(starter.get(), [&] { return methods().refreshFromApi(); }, "test.refresh");
  ORVO_WAIT_EQ(requestsTo(path()).size(), 1u);
  QCoro::Task<QList<PosPaymentMethod>> load = container().future(posPaymentMethodsProvider);
  starter.reset();
  EXPECT_EQ(runTask(std::move(load)).size(), 3);
  EXPECT_EQ(requestsTo(path()).size(), 1u);
}

}  // namespace
}  // namespace orvo::test
