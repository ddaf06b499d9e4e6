#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace gm {
class Label;
class VideoPlayer;
}  // namespace gm

namespace gm::android {

// The desktop web view of one cross-promotion page, drawn by the interface over the game and laid out alike
// headless: the creative (a picture, or a clip played into a texture) as the click area with the promoted
// game's name and an install button under it; full-screen pages add a close control in the upper right
// corner, and the rewarded page a countdown to its reward. A banner is a strip along the bottom of the
// screen. Its elements are named <Root><Part> (for example "WebViewInterstitialClose") so scripts click them.
class WebViewScreen : public Component {
 public:
  enum class Kind { Banner, Interstitial, Rewarded };
  static constexpr const char* BannerRoot = "WebViewBanner";
  static constexpr const char* InterstitialRoot = "WebViewInterstitial";
  static constexpr const char* RewardedRoot = "WebViewRewarded";
  static const char* RootName(Kind kind);

  struct Page {
    std::string id, name, assetPath;
    double rewardSeconds = 0;
  };
  struct Actions {
    std::function<void()> clicked;
    std::function<void(bool rewarded)> closed;  // full-screen pages
  };
  // Builds the view over everything (main thread).
  static WebViewScreen* Open(Kind kind, const Page& page, Actions actions);

  Kind kind() const { return kind_; }
  const Page& page() const { return page_; }
  void SetVisible(bool visible);
  bool RewardEarned() const;
  // As presses on the click area and on close do.
  void Click();
  void Close();

 protected:
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void Build();
  void BuildCreative(Transform& area);

  Kind kind_ = Kind::Interstitial;
  Page page_;
  Actions actions_;
  double openedAt_ = 0;
  bool closed_ = false;
  Ref<Label> countdown_;
  Ref<VideoPlayer> player_;
};

}  // namespace gm::android
