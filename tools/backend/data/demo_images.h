#pragma once

#include <QByteArray>
#include <QString>

namespace orvo::backend {

// A small PNG picture for a demo image path: a tile whose colours follow from the path, so every product
// shows its own picture and the same path always gives the same bytes.
QByteArray demoImagePng(const QString& path);

}  // namespace orvo::backend
