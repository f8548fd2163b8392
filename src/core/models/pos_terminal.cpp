/*
 * Reads one terminal record by flattening it first, so the field readers see a plain object
 * whichever shape arrived; anything that is not an object gives the default terminal with id 0.
 */
#include "core/models/pos_terminal.h"

#include "core/utils/api_json.h"
#include "core/utils/json_numbers.h"
#include "core/utils/json_readers.h"

namespace orvo {

PosTerminal PosTerminal::fromJson(const Json& record) {
  PosTerminal terminal;
  if (!record.is_object()) return terminal;
  const Json r = ApiJson::flattenRecord(record);
  terminal.id = wholeNumberOf(r, {"id", "pos_terminal_id", "terminal_id"}).value_or(0);
  terminal.name = readText(r, "name");
  terminal.deviceId = readNonBlankText(r, {"device_id", "deviceId"});
  return terminal;
}

}  // namespace orvo
