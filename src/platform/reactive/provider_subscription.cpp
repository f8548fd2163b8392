/*
 * Ends a listener's calls and takes it off its provider's list.
 */
#include "platform/reactive/provider_subscription.h"

#include "platform/reactive/provider_element.h"

namespace orvo {

void ProviderSubscription::close() {
  if (!entry_) return;
  auto entry = std::move(entry_);
  if (!entry->active) return;
  // A queued delivery holds its own list of entries and skips inactive ones.
  entry->active = false;
  if (entry->element) entry->element->removeListener(*entry);
}

}  // namespace orvo
