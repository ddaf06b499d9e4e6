#pragma once
#include <memory>
#include <string>

#include "kit/plinth/CrossPromotionLink.h"
#include "kit/plinth/IAd.h"
#include "kit/plinth/IAdsProvider.h"
#include "kit/plinth/RemoteConfigLink.h"
#include "platform/core/Component.h"

namespace Tarnwick {

// What the rewarded and the interstitial mechanisms share: the remote rules of their cross-promotion turns,
// the cross-promotion ad of their unit (loaded on demand, released when the core deinitialises) and its
// outcomes, settled at the end of the frame in which they are reported.
class FullscreenAdMechanism : public gm::Component {
 public:
  void Initialize();
  IAdsProvider* AdsProvider() const { return adsProvider_; }
  void GetConfiguration(const RemoteConfigLink::Values& values);
  void DeinitializeCrossPromo();
  bool firstNonCPFired() const { return firstNonCPFired_; }

 protected:
  struct Kind {
    CrossPromotionLink::AdUnit unit;
    const char* possibleFirstKey;  // "TRUE": cross-promotion may serve before any provider ad
    const char* intervalKey;       // every n-th turn; 0 none, below 0 never (not even as the fallback)
  };
  // How a request ended: nothing could serve it, or the cross-promotion ad closed or failed to show.
  enum class Outcome { Fail, Hidden, ShowFailed };

  explicit FullscreenAdMechanism(Kind kind) : kind_(kind) {}
  void OnDestroy() override;

  void LoadCp();
  void DestroyCp();
  bool IsCpReady();
  // Shows the cross-promotion ad (loading one if needed) and starts the turns anew; false without one.
  bool ShowCp();
  void FailAtEndOfFrame() { StartRoutine(AtEndOfFrame(Outcome::Fail)); }

  virtual void OnCpClicked() = 0;
  virtual void OnCpShown() = 0;
  virtual void Settle(Outcome outcome) = 0;

  IAdsProvider* adsProvider_ = nullptr;
  std::shared_ptr<IAd> cpAd_;
  int cpInterval_ = 0;
  int normalAdsCounter_ = 0;
  bool firstNonCPFired_ = false;
  std::string lastPlacement_;

 private:
  void CpClicked() { OnCpClicked(); }
  void CpShown() { OnCpShown(); }
  void CpHidden() { StartRoutine(AtEndOfFrame(Outcome::Hidden)); }
  void CpShowFailed() { StartRoutine(AtEndOfFrame(Outcome::ShowFailed)); }
  gm::Routine AtEndOfFrame(Outcome outcome);

  Kind kind_;
  bool initialized_ = false;
  uint64_t remoteSub_ = 0;
};

}  // namespace Tarnwick
