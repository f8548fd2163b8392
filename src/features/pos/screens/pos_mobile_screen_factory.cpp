/*
 * Supplies the default phone-screen factory, a null pointer, so a reader must test it before
 * calling `create`.
 */
#include "features/pos/screens/pos_mobile_screen_factory.h"

namespace orvo {

const Provider<std::shared_ptr<PosMobileScreenFactory>> posMobileScreenFactoryProvider{
    [](Ref&) -> std::shared_ptr<PosMobileScreenFactory> { return nullptr; },
    {.name = QStringLiteral("posMobileScreenFactoryProvider")}};

}  // namespace orvo
