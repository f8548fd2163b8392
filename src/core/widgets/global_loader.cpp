/*
 * Keeps the request count and the message as one state value that each call replaces whole.
 */
#include "core/widgets/global_loader.h"

#include <algorithm>

namespace orvo {

void GlobalLoaderNotifier::show(std::optional<QString> message) {
  const GlobalLoaderState current = state();
  setState({std::max(current.count, 0) + 1, std::move(message)});
}

void GlobalLoaderNotifier::hide() {
  const GlobalLoaderState current = state();
  // With two requests open the count drops to 1 and the latest message stays, whichever request
  // was closed; from 1 or 0 everything resets.
  if (current.count - 1 > 0) {
    setState({current.count - 1, current.message});
  } else {
    setState({});
  }
}

void GlobalLoaderNotifier::hideAll() { setState({}); }

const NotifierProvider<GlobalLoaderNotifier> globalLoaderProvider{
    {.name = QStringLiteral("globalLoaderProvider")}};

}  // namespace orvo
