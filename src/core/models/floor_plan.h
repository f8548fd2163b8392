#pragma once

// A named room layout kept on this device ("floor_plans_v1"): tables drawn as rectangles, squares or ovals
// at positions in logical pixels, each with a status and an open bill amount.
#include <QList>
#include <QString>

#include <optional>

#include "core/utils/json.h"

namespace orvo {

enum class FloorTableShape { rectangle, square, oval };
enum class FloorTableStatus { available, occupied, unknown };

QString floorTableShapeName(FloorTableShape shape);
QString floorTableStatusName(FloorTableStatus status);

struct FloorTable {
  QString id;
  QString label;
  FloorTableShape shape = FloorTableShape::square;
  double x = 0;
  double y = 0;
  double width = 80;
  double height = 60;
  FloorTableStatus status = FloorTableStatus::available;
  std::optional<double> billAmount;

  // Texts in their text form ("null" when missing); a shape or status of no known name reads as square or
  // available; "x", "y", "width", "height" and "billAmount" must be numbers or null, else
  // RecordFormatError.
  static FloorTable fromJson(const Json& json);
  // Every field in order, the reals with a fraction, "billAmount" always present.
  Json toJson() const;

  bool operator==(const FloorTable&) const = default;
};

struct FloorPlan {
  QString id;
  QString name;
  QList<FloorTable> tables;
  QString backgroundColor = QStringLiteral("transparent");

  // "tables" that is not a list reads as none; each element must be an object.
  static FloorPlan fromJson(const Json& json);
  // {"id", "name", "backgroundColor", "tables"}.
  Json toJson() const;

  // The layout a device starts with: "main" ("Main floor", four tables) and an empty "top".
  static QList<FloorPlan> starterPlans();

  bool operator==(const FloorPlan&) const = default;
};

}  // namespace orvo
