/*
 * Empty bodies: both calls return at once, ignoring their arguments.
 */
#include "game/screens/StoreNativeView.h"

namespace Gearmend {

void StoreNativeView::ShowAppInStore(const std::string&) {}

void StoreNativeView::_ShowAppInStore(const std::string&, bool) {}

}  // namespace Gearmend
