// Code that only the sanitizer build compiles (AddressSanitizer and UndefinedBehaviorSanitizer, a Debug build)
// is read all the same: the tests run there too.
#include "probes/probe_panel.h"

namespace probe {

void addressSanitizerOnly(Panel* panel) {
#ifdef __SANITIZE_ADDRESS__
  (void)panel->save();  // expect: dropped-task
#endif
}

void addressSanitizerByFeature(Panel* panel) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
  (void)panel->count();  // expect: dropped-task
#endif
#endif
}

void undefinedBehaviourSanitizerByFeature(Panel* panel) {
#if defined(__has_feature)
#if __has_feature(undefined_behavior_sanitizer)
  (void)saveAll();  // expect: dropped-task
#endif
#endif
}

}  // namespace probe
