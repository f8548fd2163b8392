#pragma once

#include <QString>

namespace orvo {

// The texts of the customer form, as typed, from which a create or update body is built.
struct CustomerFormValues {
  QString customerType;  // "b" for a business, anything else a consumer
  QString nameAr;
  QString nameEn;
  QString customerNo;
  QString email;
  QString phone;
  QString country;
  QString vatNumber;
  QString buildingNumber;
  QString street;
  QString district;
  QString city;
  QString zipCode;
  QString crNumber;
  QString unifiedNumber;
  QString additionalIdType;
  QString additionalId;
  QString shortAddress;
  QString secondaryNumber;

  bool operator==(const CustomerFormValues&) const = default;
};

}  // namespace orvo
