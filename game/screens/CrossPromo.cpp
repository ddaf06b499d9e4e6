/*
 * Takes one promotional square from request to removal: waits for the kit, checks that showing is
 * allowed, looks for an ad until one is ready, and hides the panel when the square ends.
 * Initialize, WaitForAd and the config event all come back to Show, which does nothing while a
 * square is up. The wanted_ flag carries a request across the kit's start, and Hide withdraws it
 * and stops the waiting.
 */
#include "game/screens/CrossPromo.h"

#include "game/core/Services.h"
#include "game/screens/AlphaAnim.h"
#include "kit/halvix/core/Core.h"
#include "kit/halvix/crosspromo/CrossPromoService.h"
#include "kit/halvix/crosspromo/EmbeddedSquare.h"
#include "kit/plinth/RemoteConfigLink.h"
#include "kit/plinth/RemoteValue.h"
#include "platform/core/StaticRegistry.h"

namespace Gearmend {

namespace {
gm::Ref<CrossPromo> instance;
const bool registered = gm::StaticRegistry::Register([] { instance.Reset(); });
}  // namespace

CrossPromo* CrossPromo::Instance() {
  (void)registered;
  return instance.Get();
}

void CrossPromo::OnCreate() {
  instance = this;
  if (Halvix::Core::IsInitialized())
    Initialize();
  else
    Halvix::Core::InitializationSucceeded.Add(this, &CrossPromo::Initialize);
  if (AlphaAnim* p = panel.Get()) p->SetActiveImmediate(false);
}

void CrossPromo::OnDestroy() {
  Halvix::Core::InitializationSucceeded.Remove(this, &CrossPromo::Initialize);
  Services::OnConfigLoad.Remove(this, &CrossPromo::Show);
  // Moving the square out first leaves square_ null, so its hide handler, which comes back through
  // Hide, does not hide it a second time.
  if (auto square = std::move(square_)) square->Hide();
  // A newer object may have taken the static reference, so only its present holder clears it.
  if (instance.Get() == this) instance.Reset();
}

void CrossPromo::UseService(std::shared_ptr<Halvix::CrossPromo::CrossPromoService> service) {
  // Unsubscribing keeps a later kit start from replacing the service given here.
  Halvix::Core::InitializationSucceeded.Remove(this, &CrossPromo::Initialize);
  service_ = std::move(service);
  initialized_ = service_ && service_->IsInitialized();
}

void CrossPromo::Initialize() {
  Halvix::Core::InitializationSucceeded.Remove(this, &CrossPromo::Initialize);
  service_ = Halvix::Core::GetService<Halvix::CrossPromo::CrossPromoService>();
  initialized_ = service_ && service_->IsInitialized();
  // A Show that came while the kit started is carried out now.
  if (initialized_ && wanted_) Show();
}

bool CrossPromo::ShowingAllowed() {
  // Show can run many times, and removing before adding keeps a single subscription. It is made
  // before the checks, so a refusal now is looked at again when the config loads.
  Services::OnConfigLoad.Remove(this, &CrossPromo::Show);
  Services::OnConfigLoad.Add(this, &CrossPromo::Show);
  if (Services::ReviewMode()) return false;
  auto remote = Tarnwick::RemoteConfigLink::Get();
  if (!remote) return false;
  const auto& values = remote->RemoteConfig();
  auto it = values.find(EnabledKey);
  // A missing key or a value that does not parse counts as not enabled.
  return it != values.end() && Tarnwick::RemoteValue::ParseBool(it->second).value_or(false);
}

void CrossPromo::Show() {
  wanted_ = true;
  if (!initialized_) {
    // Initialize calls Show again itself, since wanted_ is already set, so this call can simply
    // return.
    if (Halvix::Core::IsInitialized()) Initialize();
    return;
  }
  if (square_ || !ShowingAllowed()) return;
  if (service_->IsAdAvailable<Halvix::CrossPromo::EmbeddedSquare>()) {
    ShowAd();
    return;
  }
  if (!waiting_.IsRunning()) waiting_ = StartRoutine(WaitForAd());
}

gm::Routine CrossPromo::WaitForAd() {
  for (;;) {
    co_await gm::WaitRealSeconds(RetrySeconds);
    if (service_ && service_->IsAdAvailable<Halvix::CrossPromo::EmbeddedSquare>()) break;
  }
  // The handle is cleared before Show, which may need to start a new wait if the ad is gone again.
  waiting_ = {};
  Show();
}

void CrossPromo::ShowAd() {
  if (AlphaAnim* p = panel.Get()) p->SetActive(true);
  square_ = service_->GetAd<Halvix::CrossPromo::EmbeddedSquare>();
  // With no square after all the panel stays up, empty.
  if (!square_) return;
  gm::Ref<CrossPromo> self(this);
  square_->Show(renderTexture, host.Get(), [self](Halvix::CrossPromo::EmbeddedSquare*) {
    if (CrossPromo* c = self.Get()) c->OnSquareHidden();
  });
}

void CrossPromo::OnSquareHidden() {
  square_.reset();
  Hide();
}

void CrossPromo::Hide() {
  wanted_ = false;
  // The square stops and gives back its player; its hide handler lands here with nothing left to do.
  if (auto square = std::move(square_)) square->Hide();
  // A config that loads after Hide must not bring the square back.
  Services::OnConfigLoad.Remove(this, &CrossPromo::Show);
  if (waiting_.IsRunning()) StopRoutine(waiting_);
  waiting_ = {};
  if (AlphaAnim* p = panel.Get()) p->SetActiveImmediate(false);
}

void CrossPromo::OnClick() {
  // The local copy keeps the square alive through Click even if its hide handler resets square_
  // meanwhile.
  if (auto square = square_) square->Click();
}

}  // namespace Gearmend
