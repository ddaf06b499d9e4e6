/*
 * Asks the user for consent through configured views and hands changed answers to the status
 * controller. Initialisation creates the controller, builds the view table, then starts the
 * automatic ask, which ends in the same Ask coroutine that AskForConsentAsync starts. Ask shows
 * the matching views one after another, gathers their answers and passes them to
 * ApplyConsentStatusChanges with a snapshot taken before the first view. The management screen
 * takes the same last step with its single view. The coroutines hold the service by shared_ptr, so
 * one must own it before it is initialised or asked.
 */
#include "kit/halvix/privacy/ConsentService.h"

#include <algorithm>
#include <map>
#include <string>

#include "kit/halvix/core/Config.h"
#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/ReflectionUtility.h"
#include "kit/halvix/privacy/ConsentPriority.h"
#include "kit/halvix/privacy/IAdvertisingIdService.h"

namespace Halvix::Privacy {

namespace {
constexpr const char* kService = "ConsentService";
constexpr const char* kNode = "ConsentConfigNode";

// Keeps the part after the last dot for the log: "A.B.View" becomes "View", and a name without a
// dot stays whole.
std::string ShortName(const TypeInfo* type) {
  if (!type) return "?";
  const std::string& full = type->FullName();
  const size_t dot = full.rfind('.');
  return dot == std::string::npos ? full : full.substr(dot + 1);
}
}  // namespace

ConsentService::ConsentService() = default;

ConsentService::~ConsentService() {
  if (consentStatusController_)
    consentStatusController_->ConsentStatusChanged.Unsubscribe(controllerSubscription_);
}

// The status controller looks the identifier service up once, in its constructor. Were that
// service not there yet, its changes would not be relayed and its consent would read as Unknown.
std::vector<std::type_index> ConsentService::StartAfter() const {
  return {typeid(AdvertisingId::IAdvertisingIdService)};
}

bool ConsentService::OnInitialize() {
  configNode_ = Config::GetConfigNode<ConsentConfigNode>();
  auto tree = Config::Current();
  if (!tree || !tree->ContainsPropertyTreeKey(ConsentConfigNode::NodeKey)) {
    Log::ErrorFormat("'{0}' is not set up. This is required for {1} to work.", kNode, kService);
    return true;
  }
  consentStatusController_ =
      std::make_shared<ConsentStatusController>(configNode_->consentStatusDataTypeName);
  controllerSubscription_ = consentStatusController_->ConsentStatusChanged.Subscribe(
      [this](ConsentType type, ConsentStatus status) { ConsentStatusChanged.Raise(type, status); });
  // The table has to be complete before the automatic ask, because Ask checks
  // supportedConsentTypes_ and copies consentViewsInfo_.
  BuildViewTable();
  automaticAsk_ = AskForConsentAutomatically(shared_from_this());
  return true;
}

// Keeps the controller, so statuses stay readable and IsConfigured stays true, but with no
// supported types left a new ask for any type is refused. An Ask already past its copy of the
// views goes on with that copy.
void ConsentService::OnDeinitialize() {
  consentViewsInfo_.clear();
  consentConfigurationView_.reset();
  supportedConsentTypes_ = ConsentType::None;
  if (consentStatusController_)
    consentStatusController_->ConsentStatusChanged.Unsubscribe(controllerSubscription_);
  controllerSubscription_ = 0;
}

void ConsentService::BuildViewTable() {
  std::map<std::string, ConsentViewInfo> byName;
  std::vector<std::string> order;
  // Gives one entry per view name, so a view configured for PrivacyPolicy (1) and again for
  // Analytics (2) ends up with mask 3 and is shown once. The returned pointer stays valid while
  // more names are added, since std::map does not move its elements.
  auto resolve = [&](const std::string& name) -> ConsentViewInfo* {
    if (auto it = byName.find(name); it != byName.end()) return &it->second;
    const TypeInfo* type = Utility::ReflectionUtility::TryGetType(name);
    if (!type) {
      Log::ErrorFormat("{0} consent view type '{1}' not found. Check '{2}'.", kService, name, kNode);
      return nullptr;
    }
    order.push_back(name);
    return &(byName[name] = ConsentViewInfo{type, ConsentType::None});
  };
  if (configNode_->consentTypeViewConfigurations) {
    for (const auto& c : *configNode_->consentTypeViewConfigurations) {
      // An entry without a usable view adds nothing to supportedConsentTypes_, so Ask reports its
      // type as unsupported unless another entry covers it.
      if (c.consentViewTypeName.empty()) continue;
      ConsentViewInfo* info = resolve(c.consentViewTypeName);
      if (!info) continue;
      info->consentType |= c.consentType;
      supportedConsentTypes_ |= c.consentType;
    }
    consentViewsInfo_.clear();
    // The map is sorted by name, so order restores the configured sequence; the stable sort then
    // keeps it for views of equal priority. A view for Analytics and Over16YearsOld ranks by its
    // first match, 1, ahead of one for Over16YearsOld alone, 3.
    for (const auto& name : order) consentViewsInfo_.push_back(byName[name]);
    std::stable_sort(consentViewsInfo_.begin(), consentViewsInfo_.end(), [](const auto& a, const auto& b) {
      return ConsentPriority::IndexOf(a.consentType) < ConsentPriority::IndexOf(b.consentType);
    });
  }
  // Resolved after the list was copied, so the management view does not join the views Ask goes
  // through.
  if (!configNode_->consentManagementViewTypeName.empty())
    if (ConsentViewInfo* info = resolve(configNode_->consentManagementViewTypeName))
      consentConfigurationView_ = *info;
}

ConsentStatus ConsentService::GetConsentStatus(ConsentType consentType) {
  // None fails this test as well as a combination does.
  if (!IsSingleType(consentType)) {
    Log::WarningFormat(
        "{0} {1} invalid '{2}'. {1} method does not support '{2}' parameter in form of bitmask.", kService,
        "GetConsentStatus", "consentType");
    return ConsentStatus::Unknown;
  }
  return consentStatusController_ ? consentStatusController_->GetConsentStatus(consentType)
                                  : ConsentStatus::Unknown;
}

// Splits a mask into single types for the controller. Unlike ApplyConsentStatusChanges, it neither
// raises ConsentStatusChanged nor calls SaveConsentStatuses itself.
void ConsentService::SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) {
  if (!consentStatusController_) return;
  for (ConsentType t : ConsentTypeValues)
    if (HasAny(consentType, t)) consentStatusController_->SetConsentStatus(t, consentStatus);
}

std::vector<ConsentState> ConsentService::StatesOf(ConsentType mask) {
  std::vector<ConsentState> states;
  for (ConsentType t : ConsentTypeValues)
    if (HasAny(mask, t)) states.emplace_back(t, GetConsentStatus(t));
  return states;
}

ConsentService::Snapshot ConsentService::TakeSnapshot() {
  Snapshot s;
  for (ConsentType t : ConsentTypeValues)
    s.emplace_back(
        t, consentStatusController_ ? consentStatusController_->GetConsentStatus(t) : ConsentStatus::Unknown);
  return s;
}

// Compares each answer with the snapshot, not with the current status: Unknown to Granted is
// written and announced, Denied to Denied is skipped. The write comes before the event, and a
// single save follows the loop, so handlers run before the save is requested.
void ConsentService::ApplyConsentStatusChanges(const Snapshot& previous,
                                               const std::vector<ConsentState>& states) {
  bool changed = false;
  for (const ConsentState& state : states) {
    ConsentStatus old = ConsentStatus::Unknown;
    for (const auto& [t, s] : previous)
      if (t == state.Type()) old = s;
    if (old == state.Status()) continue;
    Log::InfoFormat("{0} {1} consent type '{2}' status changed from '{3}' to '{4}'.", kService,
                    "ApplyConsentStatusChange", ToString(state.Type()), ToString(old),
                    ToString(state.Status()));
    if (consentStatusController_) consentStatusController_->SetConsentStatus(state.Type(), state.Status());
    changed = true;
    ConsentStatusChanged.Raise(state.Type(), state.Status());
  }
  if (changed && consentStatusController_) consentStatusController_->SaveConsentStatuses();
}

gm::Task<ConsentViewResult> ConsentService::AskForConsentAsync(ConsentType consentType) {
  return Ask(shared_from_this(), consentType);
}

// The self parameter lives in the coroutine frame and keeps the service alive while a view is
// open.
gm::Task<ConsentViewResult> ConsentService::Ask(std::shared_ptr<ConsentService> self,
                                                ConsentType consentType) {
  std::vector<ConsentState> result;
  // One missing type refuses the whole request: with 7 supported, asking for 15 leaves 8 and no
  // view is shown.
  const ConsentType unsupported = consentType & ~self->supportedConsentTypes_;
  if (unsupported != ConsentType::None) {
    Log::ErrorFormat(
        "{0} {1} unable to ask for consent of type '{2}'. Supported consent types are '{3}'. Configure "
        "consent "
        "views for missing types in '{4}'.",
        kService, "AskForConsentAsync", ToString(unsupported), ToString(self->supportedConsentTypes_), kNode);
    ConsentViewResult error(std::string("Unable to ask for consent. Unsupported consent type."));
    co_return error;
  }
  // The snapshot must wait for the storage, or saved statuses could be missed and the later
  // comparison would be wrong.
  if (auto controller = self->consentStatusController_) {
    gm::Task<void> ready = controller->WaitForInitialization();
    co_await ready;
  }
  const Snapshot snapshot = self->TakeSnapshot();
  // A copy, because OnDeinitialize may clear the member while the loop is suspended in a view.
  const std::vector<ConsentViewInfo> views = self->consentViewsInfo_;
  for (const ConsentViewInfo& info : views) {
    // One shared type is enough, and the view is then asked for its full mask: a request for
    // Analytics (2) shows a view with mask 3 with both states.
    if (!HasAny(info.consentType, consentType)) continue;
    const std::string viewName = ShortName(info.consentViewType);
    Log::InfoFormat("{0} {1} for type {2} using view {3}.", kService, "AskForConsentAsync",
                    ToString(info.consentType), viewName);
    std::shared_ptr<IConsentView> view = info.CreateInstance();
    const ConsentType viewTypes = view ? view->SupportedConsentTypes() : ConsentType::None;
    if (!HasAll(viewTypes, info.consentType)) {
      Log::ErrorFormat(
          "{0} {1} '{2}' does not support consent types '{3}'. Asking for consent type '{4}' failed. Fix "
          "configuration in '{5}'.",
          kService, "AskForConsentAsync", viewName, ToString(consentType & ~viewTypes), ToString(consentType),
          kNode);
      ConsentViewResult error(std::string("Configuration error. Invalid consent type for view."));
      co_return error;
    }
    gm::Task<ConsentViewResult> shown = view->Show(self->StatesOf(info.consentType));
    ConsentViewResult answer = co_await shown;
    Log::Info([&] {
      std::string m = std::string(kService) + " " + "AskForConsentAsync" + " for type " +
                      ToString(info.consentType) + " using view " + viewName + ". Result is ";
      if (!answer.IsSuccess()) return m + "an error: '" + *answer.Error() + "'.";
      for (const ConsentState& s : answer.ConsentsStates())
        m += "\n" + ToString(s.Type()) + " : " + ToString(s.Status());
      return m;
    });
    // Answers are applied only after the loop, so an error here also drops what earlier views
    // returned.
    if (!answer.IsSuccess()) {
      ConsentViewResult error(*answer.Error());
      co_return error;
    }
    const auto& states = answer.ConsentsStates();
    result.insert(result.end(), states.begin(), states.end());
  }
  self->ApplyConsentStatusChanges(snapshot, result);
  ConsentViewResult done(std::move(result));
  co_return done;
}

gm::Task<ConsentViewResult> ConsentService::OpenConsentManagementAsync() {
  return OpenManagement(shared_from_this());
}

// Shows all five types whatever supportedConsentTypes_ holds. Changes are applied only on success,
// and the view's answer, error included, goes back to the caller.
gm::Task<ConsentViewResult> ConsentService::OpenManagement(std::shared_ptr<ConsentService> self) {
  std::shared_ptr<IConsentView> view =
      self->consentConfigurationView_ ? self->consentConfigurationView_->CreateInstance() : nullptr;
  if (!view) {
    ConsentViewResult error(std::string("Configuration consent view is not configured."));
    co_return error;
  }
  const Snapshot snapshot = self->TakeSnapshot();
  gm::Task<ConsentViewResult> shown = view->Show(self->StatesOf(ConsentType::All));
  ConsentViewResult answer = co_await shown;
  if (answer.IsSuccess()) self->ApplyConsentStatusChanges(snapshot, answer.ConsentsStates());
  co_return answer;
}

gm::Task<void> ConsentService::AskForConsentAutomatically(std::shared_ptr<ConsentService> self) {
  Log::InfoFormat("{0} {1}", kService, "AskForConsentAutomatically");
  // Empty means no restriction, while a mask of None lets no type through; the two must not be
  // merged.
  std::optional<ConsentType> automatic;
  if (self->configNode_->consentTypeViewConfigurations) {
    ConsentType mask = ConsentType::None;
    for (const auto& c : *self->configNode_->consentTypeViewConfigurations)
      if (c.askForConsentAutomatically && !c.consentViewTypeName.empty()) mask |= c.consentType;
    automatic = mask;
  }
  if (auto controller = self->consentStatusController_) {
    gm::Task<void> ready = controller->WaitForInitialization();
    co_await ready;
  }
  // With automatic at 3, PrivacyPolicy granted and Analytics unknown, only Analytics (2) is asked.
  // A type already granted or denied is not a reason to ask again.
  ConsentType ask = ConsentType::None;
  for (ConsentType t : ConsentTypeValues)
    if ((!automatic || HasAny(*automatic, t)) && self->GetConsentStatus(t) == ConsentStatus::Unknown)
      ask |= t;
  if (ask != ConsentType::None) {
    gm::Task<ConsentViewResult> asked = Ask(self, ask);
    co_await asked;
  }
}

}  // namespace Halvix::Privacy
