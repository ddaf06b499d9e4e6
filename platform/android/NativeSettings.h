#pragma once
#include <string>
#include <vector>

namespace gm::android {

// How the desktop natives behave: the device and the outside services they stand in for. Every engine run
// starts from the defaults (a device without network, a dialog that waits for a press); the app fills them
// from the settings file, tests set them directly.
struct NativeSettings {
  struct RemoteConfig {
    std::string url;   // remote values as one JSON object of key to string ("servers.remote_config")
    std::string file;  // else the same JSON from a local file
    double latencySeconds = 0.5;
    bool fail = false;       // the backend refuses every fetch
    bool noNetwork = false;  // the device is offline
  };
  enum class ConsentAnswer { Wait, Accept, Never };
  struct Consent {
    ConsentAnswer answer = ConsentAnswer::Wait;  // Wait: for a press on acknowledge
    double afterSeconds = 2.0;
  };
  struct AdvertisingId {
    bool limitTracking = false;
    bool answer = true;  // false: the native never answers
  };

  // The display's pixel densities: a phone's by default, a tablet's with the settings' "tablet"; "display.xdpi"
  // and "display.ydpi" set them (0 or less: the device cannot tell).
  struct Display {
    double xdpi = 420, ydpi = 420;
  };

  // The cross-promotion web views (natives/WebViewNative).
  struct WebViews {
    double showFailureRate = 0;  // share of pages that fail to show
    double adSeconds = 5;        // a rewarded page rewards once open this long
    bool click = false;          // when the view acts by itself: it is clicked once, right after it shows
    double earlyCloseRate = 0;   // when it acts by itself: share of rewarded pages closed before the reward
    int autoClose = -1;          // -1: by itself headless, waits for presses in the window; 0 never; 1 always
  };

  RemoteConfig remoteConfig;
  Display display;
  WebViews webViews;
  Consent consent;
  AdvertisingId advertisingId;
  std::string locale;                      // "de-DE"; empty: the process locale
  std::vector<std::string> installedApps;  // package ids the package manager reports as installed

  static NativeSettings& Current();
  // The values of the loaded settings file ("servers.remote_config", "remote_config", "consent",
  // "advertising_id", "locale", "installed_apps", "web_views", "tablet", "display"); the defaults above for
  // what it leaves out.
  static NativeSettings FromSettings();
};

}  // namespace gm::android
