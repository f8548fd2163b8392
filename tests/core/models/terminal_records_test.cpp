/*
 * Checks two readers of terminal data: one for API records, whose values may sit at the top level
 * or under "attributes", and one for the stored form, which must survive being written and read
 * again. In both, an id that cannot be read becomes 0 instead of raising an error.
 */
#include <gtest/gtest.h>

#include "support/qt_print.h"

#include "core/models/pos_terminal.h"
#include "core/models/terminal_record.h"

namespace orvo {
namespace {

TEST(PosTerminalFromJson, IdNameAndDeviceId) {
  // A null id passes on to the next key, but an unreadable one such as "x" ends the search with 0.
  // In the same way a blank "device_id" hides a filled "deviceId".
  const struct {
    const char* json;
    qint64 id;
    QString name;
    std::optional<QString> deviceId;
  } cases[] = {
      {R"({"id": "12", "type": "pos-terminals", "attributes": {"id": 3, "name": "Front", "device_id": "  dev-1  "}})",
       12, "Front", "dev-1"},
      {R"({"attributes": {"id": 3, "name": "Back"}})", 3, "Back", std::nullopt},
      {R"({"terminal_id": "5"})", 5, "", std::nullopt},
      {R"({"id": "x", "pos_terminal_id": 5})", 0, "", std::nullopt},
      {R"({"id": null, "pos_terminal_id": 6, "name": 7})", 6, "7", std::nullopt},
      {R"({"id": 4.0})", 0, "", std::nullopt},
      {R"({"id": 1, "device_id": "   ", "deviceId": "other"})", 1, "", std::nullopt},
      {R"({"id": 1, "deviceId": " pc-9 "})", 1, "", "pc-9"},
  };
  for (const auto& c : cases) {
    const PosTerminal t = PosTerminal::fromJson(Json::parse(c.json));
    EXPECT_EQ(t.id, c.id) << c.json;
    EXPECT_EQ(t.name, c.name) << c.json;
    EXPECT_EQ(t.deviceId, c.deviceId) << c.json;
  }
}

TEST(TerminalRecordJson, StoredFormRoundTrips) {
  const TerminalRecord bare = TerminalRecord::fromJson(Json::parse(R"({"id": "9", "name": null})"));
  EXPECT_EQ(bare, (TerminalRecord{9, std::nullopt, std::nullopt}));
  // Absent texts are left out of the JSON and not written as null.
  EXPECT_EQ(bare.toJson(), Json::parse(R"({"id": 9})"));

  const TerminalRecord full{12, QStringLiteral("Front"), QStringLiteral("dev-1")};
  EXPECT_EQ(full.toJson(), Json::parse(R"({"id": 12, "name": "Front", "device_id": "dev-1"})"));
  EXPECT_EQ(TerminalRecord::fromJson(full.toJson()), full);

  EXPECT_EQ(TerminalRecord::fromJson(Json::parse(R"({"id": "abc"})")).id, 0);
  EXPECT_EQ(TerminalRecord::fromJson(Json::parse(R"([1])")), TerminalRecord{});
}

}  // namespace
}  // namespace orvo
