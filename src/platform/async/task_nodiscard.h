#pragma once

// A task dropped where it is made runs on without an owner: nothing awaits it, nothing catches what it
// throws, and nothing drops it when the screen or notifier that started it goes. So the coroutine task
// type is declared [[nodiscard]] here, before its definition: a call whose task is thrown away does not
// compile (the build treats warnings as errors). Start detached work with spawn (spawn.h) instead.
//
// This header is the first of the shared precompiled header, which every target uses, so the declaration
// comes before any other. Included after the definition it would only draw a warning, so nothing else
// includes it.
#if defined(__GNUC__) || defined(__clang__)
namespace QCoro {
template <typename T>
class [[nodiscard]] Task;
}  // namespace QCoro
#endif

#include <qcoro/qcorotask.h>
