#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <map>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

#include "platform/json/json.h"

namespace orvo {

// The program's key-value preferences: strings, booleans, 64-bit integers, doubles and string lists,
// kept in one JSON object in one file. Every change rewrites the whole file atomically (the program stores
// few, small values), and a setter answers true only once the new content is on disk; when the write fails
// the value in memory stays as it was.
//
// Types are strict. A value is stored as its own JSON type and read back only under that type; any other
// getter answers std::nullopt ("absent"):
// - getInt answers only for JSON integer literals ("42", "-7") that fit in 64 bits;
// - getDouble answers only for JSON numbers written with a fraction or an exponent ("42.0", "1e3"), so an
//   integer is not a double and a double is never an integer, whatever its value;
// - getBool answers only for true/false (never for 0/1 or "true");
// - getStringList answers only for an array whose every element is a string.
// Doubles that JSON cannot hold (NaN, infinities) are refused by setDouble.
//
// A file that cannot be read or is not a JSON object (or nests deeper than readJson allows) never stops
// the program: it is kept aside under "<file>.corrupt-<yyyyMMdd-HHmmss>" and the store starts empty.
// Values of other JSON types inside a good file (null, objects, mixed arrays, integers beyond 64 bits) are
// invisible to every getter, to keys() and to contains(), but are written back unchanged until a setter,
// remove() or clear() replaces them.
//
// The file is readable and writable by its owner alone (0600), and a folder the store creates for it is
// the owner's alone too (0700).
//
// Several instances of the program may share the file: each write takes a lock beside it ("<file>.lock"),
// reads the file again and changes only the keys it was asked to, so a value another instance stored is
// kept (and seen by this store from then on). A value another instance changed is not seen before this
// store's next write. No write waits for the lock beyond a few milliseconds: a lock whose holder ended
// (killed mid-write, whatever its file holds) is taken at once, and one a live writer keeps longer fails the
// write like any other refused write (the setter answers false, the value in memory stays as it was).
//
// The setters write on the caller's thread. Work that must not wait on the disk there (a sale on the
// screen) hands it to the store's own writer thread: changeOffThread, which the caller awaits, and
// setStringSoon / setStringsSoon, which nobody awaits. Whatever the mix of these and the setters, the change
// of a key made last is the one that stands, on disk and in memory (a setter first lets what the writer thread
// holds go through; a hint made before a change handed to the writer thread goes with that change, and one
// made after it is written after it), and what is in memory always follows the newest write.
//
// Not thread-safe: the store belongs to the thread that created it (the event loop).
class PreferenceStore : public QObject {
  Q_OBJECT

 public:
  // Opens (or starts) the store kept in `filePath`. The file and its folder are created on the first write.
  static std::unique_ptr<PreferenceStore> open(const QString& filePath);
  // A store that keeps its values in memory only; every write succeeds.
  static std::unique_ptr<PreferenceStore> inMemory();

  ~PreferenceStore() override;

  // The file behind the store; empty for an in-memory store.
  const QString& filePath() const { return filePath_; }
  // Where the file was kept aside when this store opened it unreadable ("<file>.corrupt-…"); empty when it
  // was read, absent, or could be neither moved nor copied.
  const QString& keptAside() const { return keptAside_; }

  std::optional<QString> getString(const QString& key) const;
  std::optional<bool> getBool(const QString& key) const;
  std::optional<qint64> getInt(const QString& key) const;
  std::optional<double> getDouble(const QString& key) const;
  std::optional<QStringList> getStringList(const QString& key) const;

  bool setString(const QString& key, const QString& value);
  bool setBool(const QString& key, bool value);
  bool setInt(const QString& key, qint64 value);
  bool setDouble(const QString& key, double value);
  bool setStringList(const QString& key, const QStringList& value);
  // Sets several texts in one write: after a crash the file holds all of them or none.
  bool setStrings(const QList<std::pair<QString, QString>>& values);
  // Keeps a text in memory at once (getters see it, valueChanged is emitted) and writes it later: with the
  // store's next write, or on its own once the event loop is free. For hints a crash may lose at no cost but
  // a wider search, so that the work in hand waits on no disk write for them. A write the disk refuses keeps
  // the text in memory and takes it to the file with the next write; the store's end writes what is left.
  void setStringSoon(const QString& key, const QString& value);
  // Several texts, written soon in one write.
  void setStringsSoon(const QList<std::pair<QString, QString>>& values);
  // A boolean, written soon as the texts above are.
  void setBoolSoon(const QString& key, bool value);
  // Sets a text, or removes the key when there is no value, with the disk's work done on the store's writer
  // thread: the caller's thread is free meanwhile. Answers as the setters and remove() do: true only once the
  // change is on disk, and the value in memory changes only then.
  QCoro::Task<bool> changeOffThread(QString key, std::optional<QString> value);

  // True when the key is gone afterwards (also when it was never there); false when the write failed.
  bool remove(const QString& key);
  // True when the key holds a value of one of the supported types.
  bool contains(const QString& key) const;
  // The keys holding supported values, in the order they were first stored.
  QStringList keys() const;
  // Removes every value; false when the write failed (nothing is removed then).
  bool clear();

 Q_SIGNALS:
  // Emitted after a change to `key` was stored (set to a different value, or removed).
  void valueChanged(const QString& key);

 private:
  explicit PreferenceStore(QString filePath);
  void load();
  const Json* find(const QString& key) const;
  bool put(const QString& key, Json value);
  bool putAll(const QList<std::pair<QString, Json>>& values);
  void putAllSoon(const QList<std::pair<QString, Json>>& values);
  // Writes `next` on this thread; with `touched`, only those keys (and the values still to be written soon)
  // are taken from it onto the file as it is on disk now (without: the whole of it replaces the file).
  bool store(Json next, const std::optional<QStringList>& touched);
  // What one write left: the file's content after it, and its place among this store's writes.
  struct Written {
    bool ok = false;
    Json merged;
    quint64 turn = 0;
  };
  struct Disk;
  // A text set to be written soon, and when it was set among this store's changes.
  struct Soon {
    Json value;
    quint64 made = 0;
  };
  using SoonValues = std::map<QString, Soon>;
  // Changes of one key handed to the writer thread and not come back yet, and when that key was last changed.
  struct OffThread {
    int pending = 0;
    quint64 lastMade = 0;
  };

  // A change of the key handed to the writer thread has not come back yet.
  bool changingOffThread(const QString& key) const;
  // Counts a change of `key` made now; answers its place among this store's changes.
  quint64 made(const QString& key);
  // The keys a write to `touched` carries: those and the ones still to be written soon.
  std::optional<QStringList> withSoonKeys(const std::optional<QStringList>& touched) const;
  QFuture<Written> writeOnWriter(Json next, QStringList keys);
  // Takes a write's outcome into memory, if no newer write did, and marks the soon values it carried written.
  void settle(const Written& written, const SoonValues& carried);
  // Hands the texts set to be written soon, if any, to the writer thread.
  void writeSoonValues();

  QString filePath_;
  QString keptAside_;
  Json values_ = Json::object();
  // Values set to be written soon: in memory, not yet known on disk.
  SoonValues soon_;
  bool soonWriteQueued_ = false;
  std::shared_ptr<Disk> disk_;
  QThreadPool writer_;
  quint64 settledTurn_ = 0;
  // This store's changes made so far.
  quint64 made_ = 0;
  // Keys with changes on the writer thread not come back yet.
  std::map<QString, OffThread> offThread_;
};

}  // namespace orvo
