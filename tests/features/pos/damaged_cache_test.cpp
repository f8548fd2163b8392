// A catalogue cache file the program cannot read (damaged, or left by a newer program) no longer leaves
// the till without products: the file is kept aside and the catalogue comes again from the back end.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/database/pos_catalog_database.h"
#include "features/pos/providers/cart_provider.h"
#include "support/selling_fixture.h"

namespace orvo::test {
namespace {

class DamagedCacheTest : public SellingFixture {};

TEST_F(DamagedCacheTest, ATillWithADamagedCacheFileSellsAfterTheCatalogueIsFetchedAgain) {
  ASSERT_TRUE(QDir().mkpath(cache_->folder()));
  QFile file(QDir(cache_->folder()).filePath(PosCatalogDatabase::fileName()));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray("SQLite format 3") + QByteArray(4096, '\xff'));
  file.close();

  signInWithCatalogue();

  EXPECT_EQ(catalogue().size(), 40u);
  cart().addProduct(product(QStringLiteral("Hummus")));
  EXPECT_EQ(cartState().lines.size(), 1);
  EXPECT_EQ(QDir(cache_->folder()).entryList({PosCatalogDatabase::fileName() + QStringLiteral(".corrupt-*")}).size(), 1);
}

}  // namespace
}  // namespace orvo::test
