/*
 * The build platform picks the queues: WindowsPrintQueues on Windows and FakePrintQueues
 * elsewhere, with a new object for each call.
 */
#include "platform/system/system_print_queues.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include "platform/system/windows_print_queues.h"
#else
#include "platform/system/fake_print_queues.h"
#endif

namespace orvo {

std::shared_ptr<PrintQueues> createSystemPrintQueues() {
#ifdef Q_OS_WIN
  return std::make_shared<WindowsPrintQueues>();
#else
  return std::make_shared<FakePrintQueues>();
#endif
}

}  // namespace orvo
