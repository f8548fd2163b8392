#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace orvo {

// FNV-1a, 64 bits: the same on every run, build and machine, unlike qHash. Use it for anything that
// is stored or compared across runs.
quint64 stableHashBytes(QByteArrayView bytes);
// Over the UTF-8 bytes of the text.
quint64 stableHash(const QString& text);

}  // namespace orvo
