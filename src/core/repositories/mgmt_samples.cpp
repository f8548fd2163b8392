/*
 * Builds the fixed starter records of three back-office lists: add-on groups, promotions and void
 * reasons. Each function makes new values on every call and reads no clock or store, so the
 * content is the same each time apart from the device's time zone.
 */
#include "core/repositories/mgmt_samples.h"

#include <QDate>
#include <QTime>

namespace orvo {
namespace {

AddonOption sampleOption(qint64 id, const char* name, double price) {
  AddonOption value;
  value.id = id;
  value.name = QString::fromLatin1(name);
  value.price = price;
  return value;
}

// The parts are taken as local time: devices in different zones show the same clock time but mean
// different instants.
QDateTime sampleLocalAt(int year, int month, int day, int hour, int minute, int second = 0) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
}

}  // namespace

QList<AddonGroup> SampleMgmtAddonGroups::groups() {
  AddonGroup spice;
  spice.id = 1;
  spice.name = QStringLiteral("Spice Level");
  spice.selectionType = QStringLiteral("Single Choice");
  spice.isRequired = true;
  spice.options = {sampleOption(1, "Regular", 0), sampleOption(2, "Spicy", 2)};
  AddonGroup extras;
  extras.id = 2;
  extras.name = QStringLiteral("Extras");
  extras.selectionType = QStringLiteral("Multiple Choice");
  extras.isRequired = false;
  // Option ids run on from the first group's 1 and 2, so they are unique across both groups.
  extras.options = {sampleOption(3, "Cheese", 3), sampleOption(4, "Olives", 1.5)};
  return {spice, extras};
}

QList<MgmtPromotion> SampleMgmtPromotions::promotions() {
  MgmtPromotion promotion;
  promotion.id = QStringLiteral("1");
  promotion.name = QStringLiteral("new");
  promotion.startDate = sampleLocalAt(2026, 6, 9, 1, 2);
  // Hour and minute repeat the time already in the date, here 01:02, so the two must be changed
  // together; the end works the same way.
  promotion.startHour = 1;
  promotion.startMinute = 2;
  promotion.endDate = sampleLocalAt(2026, 6, 10, 6, 0);
  promotion.endHour = 6;
  promotion.endMinute = 0;
  return {promotion};
}

QList<VoidReason> SampleVoidReasons::reasons() {
  return {VoidReason{QStringLiteral("vr1"), QStringLiteral("new"), sampleLocalAt(2026, 6, 15, 16, 0, 16)},
          VoidReason{QStringLiteral("vr2"), QStringLiteral("demp"), sampleLocalAt(2026, 6, 15, 16, 0, 20)},
          VoidReason{QStringLiteral("vr3"), QStringLiteral("tetsing"), sampleLocalAt(2026, 6, 15, 16, 0, 45)}};
}

}  // namespace orvo
