// The desktop update of the local back end.
//
//   GET /api/pos/desktop/update   (public) the manifest {"version", "min_version", "download_url", "sha256",
//                                 "mandatory"}, or 204 while none is published
//   GET /downloads/{file}         (public) an installer's bytes, 404 for a file not published
#include "backend/routes/update_routes.h"

#include <QCryptographicHash>
#include <QHash>
#include <QObject>

#include "backend/local_backend.h"
#include "backend/routes/routes.h"

namespace orvo::backend {

namespace {

// What one back end publishes. The manifest and the installers are set separately, so a manifest
// can name a file whose download still answers 404.
struct UpdateState {
  std::optional<Json> manifest;
  QHash<QString, QByteArray> installers;
};

// A function-local static, built on first use and shared by the setters and both route handlers.
QHash<const LocalBackend*, UpdateState>& states() {
  static QHash<const LocalBackend*, UpdateState> all;
  return all;
}

// Makes the entry on first use. The cleanup is connected only while no entry exists, so each back
// end gets one connection; without it, a later back end at the same address would start with the
// old one's manifest and installers.
UpdateState& stateOf(LocalBackend& backend) {
  if (!states().contains(&backend)) {
    QObject::connect(&backend, &QObject::destroyed, [key = &backend] { states().remove(key); });
  }
  // The reference points into the hash, and adding another back end may move entries, so use it at
  // once and don't keep it.
  return states()[&backend];
}

}  // namespace

void setDesktopUpdateManifest(LocalBackend& backend, std::optional<Json> manifest) {
  stateOf(backend).manifest = std::move(manifest);
}

void setDesktopInstaller(LocalBackend& backend, const QString& fileName, QByteArray bytes) {
  stateOf(backend).installers.insert(fileName, std::move(bytes));
}

// Only builds the manifest. Nothing is published until the result goes to setDesktopUpdateManifest
// and the same bytes, under the same fileName, to setDesktopInstaller.
Json desktopUpdateManifestFor(LocalBackend& backend, const QString& version, const QString& fileName,
                              const QByteArray& bytes, bool mandatory, std::optional<QString> minVersion) {
  Json manifest{{"version", version.toStdString()},
                {"download_url", (backend.origin() + QStringLiteral("/downloads/") + fileName).toStdString()},
                {"sha256", QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString()},
                {"mandatory", mandatory}};
  // The key is present either way, with null standing for no minimum.
  manifest["min_version"] = minVersion ? Json(minVersion->toStdString()) : Json(nullptr);
  return manifest;
}

void registerUpdateRoutes(LocalBackend& backend) {
  Router& router = backend.router();
  router.add("GET", QStringLiteral("/api/pos/desktop/update"), Access::Public, [&backend](const HttpRequest&) {
    // Read on each request, so a manifest set after registration shows in the next answer.
    const UpdateState& state = stateOf(backend);
    if (!state.manifest) return HttpResponse::empty(204);
    return HttpResponse::json(*state.manifest);
  });
  router.add("GET", QStringLiteral("/downloads/{file}"), Access::Public, [&backend](const HttpRequest& request) {
    const UpdateState& state = stateOf(backend);
    const QString file = request.param(QStringLiteral("file"));
    if (!state.installers.contains(file)) return HttpResponse::message(404, QStringLiteral("Not found."));
    HttpResponse response;
    response.body = state.installers.value(file);
    response.withHeader("Content-Type", "application/octet-stream");
    return response;
  });
}

}  // namespace orvo::backend
