/*
 * Hashes bytes into 64 bits; stored hashes stay comparable only while the constants and the
 * XOR-then-multiply order stay unchanged.
 */
#include "core/utils/stable_hash.h"

namespace orvo {

quint64 stableHashBytes(QByteArrayView bytes) {
  constexpr quint64 kOffsetBasis = 0xcbf29ce484222325ULL;
  constexpr quint64 kPrime = 0x100000001b3ULL;
  quint64 hash = kOffsetBasis;
  for (const char c : bytes) {
    // Without the cast, a negative char would sign-extend and flip the upper bits too.
    hash ^= static_cast<unsigned char>(c);
    hash *= kPrime;
  }
  return hash;
}

quint64 stableHash(const QString& text) { return stableHashBytes(text.toUtf8()); }

}  // namespace orvo
