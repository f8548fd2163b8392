/*
 * Converts room layouts and their tables to and from JSON and supplies the layout a new device
 * starts with. A plan reads and writes its tables through FloorTable's own conversion, so an
 * exception from one table abandons the plan being read. Shape and status names come from the same
 * two functions in both directions: writing asks for a name, and reading looks for the enumerator
 * whose name equals the stored text.
 */
#include "core/models/floor_plan.h"

#include "core/models/record_format_error.h"
#include "core/models/stored_record_values.h"

namespace orvo {

QString floorTableShapeName(FloorTableShape shape) {
  switch (shape) {
    case FloorTableShape::rectangle: return QStringLiteral("rectangle");
    case FloorTableShape::square: return QStringLiteral("square");
    case FloorTableShape::oval: return QStringLiteral("oval");
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer; the name is
  // then a null QString.
  return {};
}

QString floorTableStatusName(FloorTableStatus status) {
  switch (status) {
    case FloorTableStatus::available: return QStringLiteral("available");
    case FloorTableStatus::occupied: return QStringLiteral("occupied");
    case FloorTableStatus::unknown: return QStringLiteral("unknown");
  }
  return {};
}

FloorTable FloorTable::fromJson(const Json& json) {
  if (!json.is_object()) throw RecordFormatError("a floor table must be an object");
  FloorTable table;
  table.id = stored::text(json, "id", QStringLiteral("null"));
  table.label = stored::text(json, "label", QStringLiteral("null"));
  const QString shape = stored::text(json, "shape", QStringLiteral("null"));
  // The match is exact, so "oval" gives oval while "Oval" leaves the default square. A new shape
  // must join this list as well as the switch, or its stored name reads back as square.
  for (FloorTableShape candidate : {FloorTableShape::rectangle, FloorTableShape::square, FloorTableShape::oval}) {
    if (floorTableShapeName(candidate) == shape) {
      table.shape = candidate;
      break;
    }
  }
  table.x = stored::real(json, "x", 0);
  table.y = stored::real(json, "y", 0);
  table.width = stored::real(json, "width", 80);
  table.height = stored::real(json, "height", 60);
  const QString status = stored::text(json, "status", QStringLiteral("null"));
  // "unknown" is a status with its own name and is matched here; a text outside the three names,
  // such as "reserved", leaves the default available.
  for (FloorTableStatus candidate :
       {FloorTableStatus::available, FloorTableStatus::occupied, FloorTableStatus::unknown}) {
    if (floorTableStatusName(candidate) == status) {
      table.status = candidate;
      break;
    }
  }
  // Tested before reading so that a table without a bill stays without one; the fallback 0 would
  // otherwise turn it into an open bill of 0.
  const auto bill = json.find("billAmount");
  if (bill != json.end() && !bill->is_null()) table.billAmount = stored::real(json, "billAmount", 0);
  return table;
}

Json FloorTable::toJson() const {
  Json json = Json::object();
  json["id"] = id.toStdString();
  json["label"] = label.toStdString();
  json["shape"] = floorTableShapeName(shape).toStdString();
  json["x"] = x;
  json["y"] = y;
  json["width"] = width;
  json["height"] = height;
  json["status"] = floorTableStatusName(status).toStdString();
  json["billAmount"] = billAmount ? Json(*billAmount) : Json();
  return json;
}

FloorPlan FloorPlan::fromJson(const Json& json) {
  if (!json.is_object()) throw RecordFormatError("a floor plan must be an object");
  FloorPlan plan;
  plan.id = stored::text(json, "id", QStringLiteral("null"));
  plan.name = stored::text(json, "name", QStringLiteral("null"));
  plan.backgroundColor = stored::text(json, "backgroundColor", QStringLiteral("transparent"));
  const auto tables = json.find("tables");
  if (tables != json.end() && tables->is_array()) {
    for (const Json& table : *tables) plan.tables.append(FloorTable::fromJson(table));
  }
  return plan;
}

Json FloorPlan::toJson() const {
  Json json = Json::object();
  json["id"] = id.toStdString();
  json["name"] = name.toStdString();
  json["backgroundColor"] = backgroundColor.toStdString();
  Json list = Json::array();
  for (const FloorTable& table : tables) list.push_back(table.toJson());
  json["tables"] = list;
  return json;
}

QList<FloorPlan> FloorPlan::starterPlans() {
  // The aggregate is filled by position, so reordering FloorTable's members would swap coordinates
  // and sizes without a compile error, all four being doubles.
  auto table = [](const char* id, const char* label, FloorTableShape shape, double x, double y, double w, double h,
                  FloorTableStatus status, std::optional<double> bill) {
    return FloorTable{QString::fromLatin1(id), QString::fromLatin1(label), shape, x, y, w, h, status, bill};
  };
  // Also filled by position: the tables come third and the colour last, unlike the key order in
  // toJson. An empty {} as a table's last argument means no bill.
  FloorPlan main{QStringLiteral("main"),
                 QStringLiteral("Main floor"),
                 {table("t1", "A1", FloorTableShape::rectangle, 120, 280, 96, 44, FloorTableStatus::available, {}),
                  table("t2", "A2", FloorTableShape::square, 380, 400, 72, 72, FloorTableStatus::occupied, 100.0),
                  table("t3", "?", FloorTableShape::oval, 760, 120, 72, 44, FloorTableStatus::unknown, {}),
                  table("t4", "A3", FloorTableShape::square, 560, 380, 72, 72, FloorTableStatus::occupied, 50.0)},
                 QStringLiteral("transparent")};
  FloorPlan top{QStringLiteral("top"), QStringLiteral("top"), {}, QStringLiteral("transparent")};
  return {main, top};
}

}  // namespace orvo
