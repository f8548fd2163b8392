/*
 * Follows an image block through PosPrintBlockImageLoader: the address is checked, the file
 * downloaded from the fixture's backend, its size checked before decoding, the picture scaled for
 * the paper, and the result cached. Failures come back as an empty optional. The cache belongs to
 * the class, not to a test object, so what a load costs depends on earlier ones. The tests
 * therefore count requests to tell a cached picture from a new download.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "backend/http/http_response.h"
#include "core/printing/pos_print_block_image_loader.h"
#include "printing_backend_fixture.h"
#include "printing_test_helpers.h"
#include "support/qcoro_test.h"

namespace orvo {
namespace {

using test::json;

class PrintImageLoaderTest : public test::PrintingBackendFixture {
protected:
  // The extra text is pasted in before the closing brace, so it must begin with a comma, for
  // example , "width": 300.
  Json imageBlock(const QString& file, const char* extra = "") {
    return json(("{\"type\": \"image\", \"url\": \"" + ApiConfig::storageUrl(QStringLiteral("templates/") + file).toStdString() +
                 "\"" + extra + "}")
                    .c_str());
  }
  std::optional<QImage> load(const Json& block, int paper) {
    return test::runTask(PosPrintBlockImageLoader::loadForBlock(block, paper));
  }
};

TEST_F(PrintImageLoaderTest, SizedForThePaperAndDownloadedOncePerKey) {
  const std::optional<QImage> narrow = load(imageBlock(QStringLiteral("logo.png")), 58);
  const std::optional<QImage> wide = load(imageBlock(QStringLiteral("logo.png")), 80);
  ASSERT_TRUE(narrow && wide);
  EXPECT_EQ(narrow->width(), 154);
  EXPECT_EQ(wide->width(), 230);  // not the 58 mm size again
  // Both sizes come from a single download; only the scaling is done per paper width.
  EXPECT_EQ(requestsTo(QStringLiteral("/storage/templates/logo.png")), 1);
  // Two cache keys for one address: each is its own picture.
  ASSERT_TRUE(load(imageBlock(QStringLiteral("logo.png"), R"(, "cache": {"key": "first"})"), 80));
  ASSERT_TRUE(load(imageBlock(QStringLiteral("logo.png"), R"(, "cache": {"key": "second"})"), 80));
  // Three in total: the one from above, plus one for each new cache key.
  EXPECT_EQ(requestsTo(QStringLiteral("/storage/templates/logo.png")), 3);
}

TEST_F(PrintImageLoaderTest, FailuresGiveNoImageAndAreTriedAgain) {
  EXPECT_FALSE(load(imageBlock(QStringLiteral("missing.gif")), 80));
  EXPECT_FALSE(load(imageBlock(QStringLiteral("missing.gif")), 80));
  // A second request shows that the failure was not remembered, so an image that appears later can
  // still be loaded.
  EXPECT_EQ(requestsTo(QStringLiteral("/storage/templates/missing.gif")), 2);
  EXPECT_FALSE(load(json(R"({"type": "image"})"), 80));
}

// Images come only over https or from the API's storage, and no session header goes with them.
TEST_F(PrintImageLoaderTest, OnlyHttpsOrTheApiStorageAndNoSessionHeaders) {
  struct Case {
    QString url;
    bool allowed;
  };
  // Being on the API's own origin is not enough: the settings path is refused because it lies
  // outside the storage. A relative path is refused too.
  const Case cases[] = {
      {QStringLiteral("https://cdn.example.test/logo.png"), true},
      {ApiConfig::storageUrl(QStringLiteral("templates/logo.png")), true},
      {backend().origin() + QStringLiteral("/api/pos/v1/companies/1/branches/1/settings"), false},
      {QStringLiteral("http://cdn.example.test/logo.png"), false},
      {QStringLiteral("file:///etc/passwd"), false},
      {QStringLiteral("ftp://example.test/logo.png"), false},
      {QStringLiteral("storage/templates/logo.png"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(PosPrintBlockImageLoader::isAllowedUrl(QUrl(c.url)), c.allowed) << c.url.toStdString();

  backend().clearRequests();
  EXPECT_FALSE(load(json(("{\"url\": \"" + backend().origin().toStdString() + "/api/pos/v1/companies/1\"}").c_str()), 80));
  // An empty log proves that the address was refused before any request. The missing image alone
  // could also come from a failed download.
  EXPECT_TRUE(backend().requests().empty());

  ASSERT_TRUE(load(imageBlock(QStringLiteral("logo.png")), 80));
  for (const backend::HttpRequest& request : backend().requests()) {
    EXPECT_TRUE(request.header("authorization").isEmpty());
    EXPECT_TRUE(request.header("x-company-id").isEmpty());
    EXPECT_TRUE(request.header("x-branch-id").isEmpty());
  }
}

TEST_F(PrintImageLoaderTest, ByteCapWhileDownloading) {
  backend::HttpResponse huge;
  // The body is 1024 bytes over the limit. The answer must be queued before the load that is to
  // receive it.
  huge.body = QByteArray(PosPrintBlockImageLoader::kMaxImageBytes + 1024, 'x');
  huge.withHeader("Content-Type", "image/png");
  backend().failNext("GET", QStringLiteral("/storage/templates/{file}"), huge);
  EXPECT_FALSE(load(imageBlock(QStringLiteral("big.png")), 80));
}

// Tall pictures from many addresses: each is kept within the page's pixel cap, and the cache as a whole
// within its byte bound, the least recently used going first.
TEST_F(PrintImageLoaderTest, TallPicturesAreKeptWithinThePageCapAndTheCacheWithinItsBytes) {
  PosPrintBlockImageLoader::clearCache();
  // The height is 80 times the width, so 300 wide would mean 24000 high, or 7.2 million pixels.
  QImage tall(100, 8000, QImage::Format_RGB32);
  tall.fill(Qt::white);
  for (int y = 0; y < tall.height(); y += 40) {
    for (int x = 0; x < tall.width(); ++x) tall.setPixel(x, y, qRgb(0, 0, 0));
  }
  QByteArray png;
  QBuffer buffer(&png);
  // The buffer must be open for writing before save(). It writes into png through the pointer, so
  // png has to outlive it.
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(tall.save(&buffer, "png"));
  backend::HttpResponse answer;
  answer.body = png;
  answer.withHeader("Content-Type", "image/png");
  constexpr int kAddresses = 20;
  // One answer for each address, plus one for fetching tall-0 again at the end. Reloading the
  // newest picture comes from the cache and uses none.
  backend().failNext("GET", QStringLiteral("/storage/templates/{file}"), answer, kAddresses + 1);

  for (int i = 0; i < kAddresses; ++i) {
    const std::optional<QImage> image = load(imageBlock(QStringLiteral("tall-%1.png").arg(i), R"(, "width": 300)"), 80);
    ASSERT_TRUE(image) << i;
    EXPECT_LE(static_cast<qint64>(image->width()) * image->height(), PosPrintBlockImageLoader::kMaxKeptPixels) << i;
    EXPECT_LE(image->width(), 576);
    // Its proportions are kept: narrower rather than cut.
    EXPECT_NEAR(static_cast<double>(image->height()) / image->width(), 80.0, 1.0);
    // Checked after every load, so the bound has to hold while the cache fills and not just at the
    // end.
    EXPECT_LE(PosPrintBlockImageLoader::cachedBytes(), PosPrintBlockImageLoader::kMaxCachedBytes) << i;
  }
  EXPECT_GT(PosPrintBlockImageLoader::cachedBytes(), 0);
  // The newest is still kept; the oldest went and is fetched again.
  ASSERT_TRUE(load(imageBlock(QStringLiteral("tall-%1.png").arg(kAddresses - 1), R"(, "width": 300)"), 80));
  // Still one request, so the reload was served from the cache. The count of 2 for tall-0 below
  // shows that it had been evicted.
  EXPECT_EQ(requestsTo(QStringLiteral("/storage/templates/tall-%1.png").arg(kAddresses - 1)), 1);
  ASSERT_TRUE(load(imageBlock(QStringLiteral("tall-0.png"), R"(, "width": 300)"), 80));
  EXPECT_EQ(requestsTo(QStringLiteral("/storage/templates/tall-0.png")), 2);
}

// The announced picture size is checked before any pixel is decoded.
TEST(PrintImageDecodeTest, PixelCapBeforeDecoding) {
  // Builds a real png of the given size, so a refusal is due to its dimensions. At one bit per
  // pixel even 5000 by 4000 takes only about 2.5 MB in memory.
  const auto pngOf = [](int width, int height) {
    QImage image(width, height, QImage::Format_Mono);
    image.fill(1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
  };
  EXPECT_TRUE(PosPrintBlockImageLoader::decodeCapped(pngOf(640, 200)));
  // Two separate limits: 8193 by 4 is only 32772 pixels but too long on one side, while 5000 by
  // 4000 has shorter sides but 20 million pixels in total.
  EXPECT_FALSE(PosPrintBlockImageLoader::decodeCapped(pngOf(8193, 4)));
  EXPECT_FALSE(PosPrintBlockImageLoader::decodeCapped(pngOf(5000, 4000)));
  EXPECT_FALSE(PosPrintBlockImageLoader::decodeCapped(QByteArray("not an image")));
}

}  // namespace
}  // namespace orvo
