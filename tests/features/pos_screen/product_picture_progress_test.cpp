// A product picture arriving in parts: while it loads, the picture cache tells how much of it is in when
// its answer announced a size, and nothing (an open ring) when it did not; the tiles are told to repaint
// as it arrives, and the picture shows once it is whole.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <optional>

#include "features/pos/widgets/pos_product_grid.h"
#include "features/pos/widgets/product_image_cache.h"
#include "support/program_setup.h"
#include "support/wait_until.h"
#include "support/widget_probe.h"

namespace orvo {
namespace {

// A PNG of a few kilobytes that decodes.
QByteArray picturePng() {
  QImage image(96, 96, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (y * 53) % 256));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Answers one picture: the head and the first part of the body at once, the rest when released.
class HeldPictureServer : public QObject {
public:
  HeldPictureServer(QByteArray body, bool announceSize) : body_(std::move(body)), announce_(announceSize) {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket_ = socket;
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          socket->readAll();
          if (answered_) return;
          answered_ = true;
          QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n";
          if (announce_) head += "Content-Length: " + QByteArray::number(body_.size()) + "\r\n";
          socket->write(head + "\r\n" + body_.left(body_.size() / 3));
        });
      }
    });
  }
  QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
  bool answered() const { return answered_; }
  // The rest of the picture, and the end of the answer.
  void release() {
    socket_->write(body_.mid(body_.size() / 3));
    socket_->disconnectFromHost();
  }

private:
  QTcpServer server_;
  QByteArray body_;
  bool announce_;
  bool answered_ = false;
  QPointer<QTcpSocket> socket_;
};

TEST(ProductPictureProgress, AKnownSizeGivesTheFractionInWhileItLoadsAndAnUnknownOneNone) {
  const QByteArray png = picturePng();
  ASSERT_GT(png.size(), 3000);
  for (const bool announced : {true, false}) {
    SCOPED_TRACE(announced ? "size announced" : "no size");
    HeldPictureServer server(png, announced);
    // Pictures come from the API's storage: this server stands for it.
    test::ScopedDeployment deployment([&](DeploymentConfig& config) { config.wwwHost = server.origin(); });
    ProductImageCache& cache = ProductImageCache::instance();
    cache.clear();
    QSignalSpy progressed(&cache, &ProductImageCache::progressed);
    const QString url = server.origin() + QStringLiteral("/storage/products/held.png");

    ASSERT_EQ(cache.request(url), ProductImageCache::Status::loading);
    ORVO_WAIT_TRUE(server.answered());
    if (announced) {
      ORVO_WAIT_TRUE(cache.progress(url).has_value());
      const double fraction = *cache.progress(url);
      EXPECT_GT(fraction, 0.0);
      EXPECT_LT(fraction, 1.0);
      // The tiles in view are told to repaint.
      ORVO_WAIT_TRUE(!progressed.isEmpty());
    } else {
      // Wait until the first part has surely been taken in: the tiles hear of it too.
      ORVO_WAIT_TRUE(!progressed.isEmpty());
      EXPECT_EQ(cache.progress(url), std::nullopt);
    }
    EXPECT_EQ(cache.request(url), ProductImageCache::Status::loading);
    // A tile of the picture as it loads, for a person to look at: a ring filled a third of the way, or
    // an open one.
    {
      Product product;
      product.id = QStringLiteral("held");
      product.name = QStringLiteral("Held picture");
      product.imageUrl = url;
      PosProductGrid grid;
      grid.setModernColumns(2, false);
      grid.setProducts(std::make_shared<const std::vector<Product>>(std::vector<Product>{product}));
      grid.resize(260, 220);
      grid.show();
      test::saveWindowPicture(&grid, QStringLiteral("product-picture-loading-") +
                                         (announced ? QStringLiteral("known") : QStringLiteral("unknown")));
    }

    server.release();
    QImage image;
    ORVO_WAIT_TRUE(cache.request(url, &image) == ProductImageCache::Status::loaded);
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(cache.progress(url), std::nullopt);
  }
  ProductImageCache::instance().clear();
}

}  // namespace
}  // namespace orvo
