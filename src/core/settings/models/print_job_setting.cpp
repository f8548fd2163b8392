/*
 * Reads, writes and copies one print job's record, and looks up whether a job is on. Reading uses
 * the strict field readers, so a wrong type throws before any job is returned, while the nested
 * options are left to PrinterConfig in both directions.
 */
#include "core/settings/models/print_job_setting.h"

#include "core/models/json_writers.h"
#include "core/settings/models/strict_json_fields.h"

namespace orvo {

PrintJobSetting PrintJobSetting::fromJson(const Json& json) {
  namespace f = settings_json;
  PrintJobSetting job;
  job.id = f::text(json, "id", QString());
  job.enabled = f::flag(json, "enabled", false);
  job.printerName = f::text(json, "printerName", QString());
  // A non-object has already thrown here and null has become nullptr, so PrinterConfig is only
  // handed a real object.
  const Json* config = f::objectMember(json, "config");
  job.config = config ? PrinterConfig::fromJson(*config) : PrinterConfig();
  return job;
}

Json PrintJobSetting::toJson() const {
  Json j = Json::object();
  j["id"] = jsonText(id);
  j["enabled"] = enabled;
  j["printerName"] = jsonText(printerName);
  j["config"] = config.toJson();
  return j;
}

PrintJobSetting PrintJobSetting::copyWith(const Changes& changes) const {
  PrintJobSetting job = *this;
  job.enabled = changes.enabled.value_or(enabled);
  job.printerName = changes.printerName.value_or(printerName);
  job.config = changes.config.value_or(config);
  return job;
}

QList<PrintJobSetting> PrintJobSetting::defaultJobs() {
  QList<PrintJobSetting> jobs;
  for (const char* id : {kReceipt, kCreditPayments, kLockedSale, kKitchenTicket, kServiceMessages}) {
    PrintJobSetting job;
    job.id = QString::fromLatin1(id);
    jobs.append(job);
  }
  return jobs;
}

// The search stops at the first match: with two "receipt" entries, off then on, the answer is off.
bool isPrintJobEnabled(const QList<PrintJobSetting>& jobs, const QString& jobId) {
  for (const PrintJobSetting& job : jobs) {
    if (job.id == jobId) return job.enabled;
  }
  return false;
}

}  // namespace orvo
