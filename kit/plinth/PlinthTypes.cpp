/*
 * Describes the kit's services and one configuration node to the type system, each under a fixed
 * string name and with the types it implements. Everything happens in a single guarded pass: the
 * privacy types first, then the three Firebase services, each interface ahead of its Android
 * class, then the advertising identifier's base, Android class and node.
 */
#include "kit/plinth/PlinthTypes.h"

#include <mutex>

#include "kit/halvix/core/CoreTypes.h"
#include "kit/halvix/core/TypeBuilder.h"
#include "kit/halvix/privacy/PrivacyTypes.h"
#include "kit/plinth/AdvertisingIdConfigNode.h"
#include "kit/plinth/AndroidAdvertisingIdService.h"
#include "kit/plinth/AndroidFirebaseCrashlyticsService.h"
#include "kit/plinth/AndroidFirebaseRemoteConfigService.h"
#include "kit/plinth/AndroidFirebaseService.h"

namespace Tarnwick {

void PlinthTypes::Register() {
  static std::once_flag once;
  // A second caller on another thread waits here until the first pass has ended, so every caller
  // that returns finds the types registered. If the pass throws, the flag stays open and the next
  // call runs it again.
  std::call_once(once, [] {
    using namespace Halvix;
    Privacy::PrivacyTypes::Register();
    TypeBuilder<Firebase::IFirebaseRemoteConfigService>("Halvix.Firebase.IFirebaseRemoteConfigService");
    TypeBuilder<Firebase::Android::AndroidFirebaseRemoteConfigService>(
        "Halvix.Firebase.Android.AndroidFirebaseRemoteConfigService")
        .Implements<IService, CoreService, Firebase::IFirebaseRemoteConfigService>();
    TypeBuilder<Firebase::IFirebaseService>("Halvix.Firebase.IFirebaseService");
    TypeBuilder<Firebase::Android::AndroidFirebaseService>("Halvix.Firebase.Android.AndroidFirebaseService")
        .Implements<IService, CoreService, Firebase::IFirebaseService>();
    TypeBuilder<Firebase::IFirebaseCrashlyticsService>("Halvix.Firebase.IFirebaseCrashlyticsService");
    TypeBuilder<Firebase::Android::AndroidFirebaseCrashlyticsService>(
        "Halvix.Firebase.Android.AndroidFirebaseCrashlyticsService")
        .Implements<IService, CoreService, Firebase::IFirebaseCrashlyticsService>();
    // Marked abstract because the Android class below is the concrete one. That class names this
    // base in its own list and also repeats the interfaces given here.
    TypeBuilder<AdvertisingId::AdvertisingIdService>("Halvix.AdvertisingId.AdvertisingIdService")
        .Implements<IService, CoreService, AdvertisingId::IAdvertisingIdService>()
        .Abstract();
    TypeBuilder<AdvertisingId::AndroidAdvertisingIdService>(
        "Halvix.AdvertisingId.AndroidAdvertisingIdService")
        .Implements<IService, CoreService, AdvertisingId::IAdvertisingIdService,
                    AdvertisingId::AdvertisingIdService>();
    using A = AdvertisingId::AdvertisingIdConfigNode;
    // Each string is tied to its field through a member pointer. Renaming the C++ member therefore
    // leaves the registered name as it was, while editing the string changes the name under which
    // the field is known.
    TypeBuilder<A>("Halvix.AdvertisingId.AdvertisingIdConfigNode")
        .Implements<ConfigNode>()
        .Field("maskAdvertisingIdConsentValueWhenNotRequired",
               &A::maskAdvertisingIdConsentValueWhenNotRequired)
        .Field("editorAdvertisingIdConsentStatus", &A::editorAdvertisingIdConsentStatus)
        .Field("editorAdvertisingId", &A::editorAdvertisingId);
  });
}

}  // namespace Tarnwick
