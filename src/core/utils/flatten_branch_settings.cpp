/*
 * Collects the settings of a nested answer into one flat object. The walk stores an object's own
 * members before it goes into what they nest, and a stored key is not overwritten, so the order of
 * the calls decides which value wins. Lists are read row by row, as key and value where a row has
 * both.
 */
#include "core/utils/flatten_branch_settings.h"

#include "core/utils/json_readers.h"
#include "core/utils/json_text_form.h"

namespace orvo {
namespace {

constexpr int kMaxDepth = 5;

class Flattener {
public:
  Json result = Json::object();

  void walk(const Json& node, int depth) {
    if (node.is_null() || depth >= kMaxDepth) return;
    const Json* rest = &node;
    if (node.is_object()) {
      ingestMap(node);
      if (const Json* attributes = firstPresent(node, "attributes"); attributes && attributes->is_object()) {
        ingestMap(*attributes);
      }
      if (const Json* settings = firstPresent(node, {"settings", "pos", "pos_settings"})) {
        if (settings->is_object()) {
          // Stored before the walk because at depth 4 the walk returns at once; at lower depths it
          // finds these keys already there.
          ingestMap(*settings);
          walk(*settings, depth + 1);
        } else if (settings->is_array()) {
          ingestList(*settings);
        }
      }
      const Json* data = firstPresent(node, "data");
      if (data && data->is_object()) {
        ingestMap(*data);
        walk(*data, depth + 1);
        return;
      }
      // An object without "data" leaves rest null, so only a bare list or one under "data" is read
      // as rows.
      rest = data;
    }
    if (rest && rest->is_array()) ingestList(*rest);
  }

private:
  void write(const std::string& key, const Json& value) {
    // A null counts as a value here: a key first met with null stays null.
    if (!result.contains(key)) result[key] = value;
  }

  void ingestMap(const Json& map) {
    for (const auto& [key, value] : map.items()) write(key, value);
  }

  void ingestList(const Json& list) {
    for (const Json& element : list) {
      if (!element.is_object()) continue;
      const Json* key = firstPresent(element, {"key", "name", "code", "setting", "setting_key"});
      const Json* value = nullptr;
      for (std::string_view member : {"value", "val", "enabled", "setting_value"}) {
        if (hasMember(element, member)) {
          value = &element.find(member).value();
          break;
        }
      }
      const QString name = key ? jsonTextForm(*key).trimmed() : QString();
      if (!name.isEmpty() && value && !value->is_null()) {
        write(name.toStdString(), *value);
      } else {
        // A row without a usable name and value is taken as settings itself: {"tax": 1} stores
        // "tax" as 1.
        ingestMap(element);
      }
    }
  }
};

}  // namespace

Json flattenBranchSettings(const Json& body) {
  Flattener flattener;
  flattener.walk(body, 0);
  return std::move(flattener.result);
}

}  // namespace orvo
