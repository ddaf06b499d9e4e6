/*
 * Runs the kit's start and stop as chains of callbacks over one shared state object. Initialize
 * loads the configuration, makes it current, lets PrepareServices build and order the services,
 * and hands over to StartFrom, which starts the service at one index and moves to the next when
 * that one reports. Finish closes a start, whether it succeeded or failed. Deinitialize walks the
 * same list backwards through StopFrom. A start takes a new attempt number, and a callback
 * carrying an older one is dropped.
 */
#include "kit/halvix/core/Core.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <typeinfo>

#include "kit/halvix/core/Config.h"
#include "kit/halvix/core/ConfigHash.h"
#include "kit/halvix/core/CoreTypes.h"
#include "kit/halvix/core/Exceptions.h"
#include "kit/halvix/core/IPluginsService.h"
#include "kit/halvix/core/Json.h"
#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/NativeProxyUtility.h"
#include "kit/halvix/core/ReflectionUtility.h"
#include "kit/halvix/core/ServicesFacadeConfigNode.h"
#include "kit/halvix/core/TypeRegistry.h"
#include "platform/core/StaticRegistry.h"
#include "platform/crypto/Md5.h"
#include "platform/files/AppFolders.h"
#include "platform/prefs/PreferenceStore.h"

namespace Halvix {

gm::Event<> Core::WillInitialize;
gm::Event<> Core::InitializationSucceeded;
gm::Event<> Core::InitializationFailed;
gm::Event<> Core::WillDeinitialize;
gm::Event<> Core::Deinitialized;

namespace {

namespace fs = std::filesystem;
using Utility::ReflectionUtility;

constexpr const char* kPatchedConfigHashKey = "Core_PatchedConfigHash";
constexpr const char* kLastPatchIdKey = "Core_LastPatchId";
constexpr const char* kPatchFile = "lastPatch.json";
constexpr const char* kCounterPatchFile = "lastCounterPatch.json";

struct State {
  bool initialized = false;
  bool initializing = false;
  bool shuttingDown = false;
  bool deinitializing = false;
  bool hashValid = false;
  bool readFromDevice = true;
  std::shared_ptr<IRemoteConfigHandler> handler;
  std::vector<std::shared_ptr<IService>> services;
  uint64_t attempt = 0;  // a stale callback from an earlier start (or engine run) is ignored
};
State state;

// The whole state returns to its defaults except attempt, which goes up by one: with attempt 3
// pending, the reset leaves 4, so a late done from 3 finds a mismatch and returns.
const bool registered = gm::StaticRegistry::Register([] {
  uint64_t attempt = state.attempt + 1;
  state = State{};
  state.attempt = attempt;
  Core::WillInitialize.Clear();
  Core::InitializationSucceeded.Clear();
  Core::InitializationFailed.Clear();
  Core::WillDeinitialize.Clear();
  Core::Deinitialized.Clear();
});

std::optional<std::string> ReadFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

std::optional<std::string> LoadConfigText() {
  if (state.readFromDevice) {
    if (auto text = ReadFile(gm::AppFolders::Persistent() / "Core" / "config.json")) return text;
  }
  auto text = ReadFile(gm::AppFolders::Assets() / "Core" / "config.json");
  if (!text || text->empty()) {
    Log::Warning("Local config not found");
    return std::nullopt;
  }
  return text;
}

void DiscardPatch() {
  auto& prefs = gm::PreferenceStore::Instance();
  {
    gm::PreferenceStore::Transaction discard(prefs);
    prefs.SetString(kPatchedConfigHashKey, "");
    prefs.SetString(kLastPatchIdKey, "");
  }
  prefs.Save();
  std::error_code ec;
  fs::remove(gm::AppFolders::Persistent() / kPatchFile, ec);
  fs::remove(gm::AppFolders::Persistent() / kCounterPatchFile, ec);
}

// Null when the text or the stored patch is not a JSON object.
std::shared_ptr<PropertyTree> BuildConfiguration(const std::optional<std::string>& text) {
  // Finding no text is not a failure: the kit starts on an empty tree and the nodes keep their
  // defaults.
  if (!text) return std::make_shared<PropertyTree>();
  gm::Json json;
  std::string why = "not a JSON object";
  if (!Json::Parse(*text, json, &why) || !json.is_object()) {
    Log::Warning("config.json: " + why);
    Log::Error("Corrupted config file. Check config.json.");
    return nullptr;
  }
  auto tree = Json::ToPropertyTree(json);

  const fs::path patchPath = gm::AppFolders::Persistent() / kPatchFile;
  std::error_code ec;
  if (!fs::exists(patchPath, ec)) return tree;
  auto& prefs = gm::PreferenceStore::Instance();
  // The stored hash is compared with the digest built into the program, not with the text just
  // loaded, so a new packaged configuration retires the patch.
  if (prefs.GetString(kPatchedConfigHashKey) != Data::Config::ConfigHash::HashValue()) {
    // The stored patch was made for another base configuration.
    DiscardPatch();
    return tree;
  }
  auto patch = ReadFile(patchPath);
  if (!patch || patch->empty()) return tree;
  gm::Json patchJson;
  if (!Json::Parse(*patch, patchJson, &why) || !patchJson.is_object()) {
    Log::Warning("lastPatch.json: " + why);
    // Dropped so the next start works from the base configuration.
    Log::Error("Corrupted config patch. Check lastPatch.json.");
    DiscardPatch();
    return nullptr;
  }
  tree->ApplyPatch(*Json::ToPropertyTree(patchJson));
  return tree;
}

std::string NameOf(const IService& s) {
  return ReflectionUtility::NameOf(typeid(s));
}

// Goes backwards so dependents stop first, and neither waits for a service to report nor lets a
// std::exception end the loop.
void StopQuietly(const std::vector<std::shared_ptr<IService>>& services) {
  for (auto it = services.rbegin(); it != services.rend(); ++it) {
    if (!(*it)->IsInitialized()) continue;
    try {
      (*it)->StopService({});
    } catch (const std::exception& e) {
      Log::ErrorFormat("Deinitialize of '{0}' failed: {1}", NameOf(**it), e.what());
    }
  }
}

// The flags change before the event and the callback run, so a listener sees the final state, and
// one that hears of a failure may call Initialize again at once.
void Finish(bool success, const std::function<void(bool)>& callback) {
  state.initializing = false;
  if (success) {
    state.initialized = true;
    // A mismatch, which includes finding no configuration text, does not stop the start; it is
    // only tracked when a plugins service exists.
    if (!state.hashValid)
      if (auto plugins = Core::GetService<IPluginsService>())
        plugins->TrackEvent("core_config_hash_mismatch");
    Core::InitializationSucceeded.Raise();
  } else {
    // The list is emptied before the services stop, so Services and GetService no longer offer
    // them while StopQuietly runs.
    auto services = std::move(state.services);
    state.services.clear();
    StopQuietly(services);
    Core::InitializationFailed.Raise();
  }
  if (callback) callback(success);
}

// Creates the services and puts them in start order; false (with the error logged) when they cannot start.
bool PrepareServices() {
  // types[i] and instances[i] describe the same service, and the indices used below in after, mark
  // and order refer to that pair.
  std::vector<const TypeInfo*> types;
  std::vector<std::shared_ptr<IService>> instances;
  for (const TypeInfo* type : TypeRegistry::InheritingTypes(typeid(IService))) {
    if (type->IsAbstract()) continue;
    auto instance = type->CreateAs<IService>();
    if (!instance) continue;
    types.push_back(type);
    instances.push_back(std::move(instance));
  }
  const size_t n = instances.size();
  // self is left out, so a service that implements a type it also requires still needs another one
  // to provide it.
  auto implementers = [&](std::type_index t, size_t self) {
    std::vector<size_t> out;
    for (size_t j = 0; j < n; ++j)
      if (j != self && types[j]->Implements(t)) out.push_back(j);
    return out;
  };

  std::vector<std::vector<size_t>> after(n);
  // One bad service does not end the loop, so a single run logs the setup errors of all of them.
  bool ok = true;
  for (size_t i = 0; i < n; ++i) {
    std::vector<std::string> missing;
    std::string redundant;
    for (std::type_index required : instances[i]->RequiredServices()) {
      auto found = implementers(required, i);
      if (found.empty()) {
        missing.push_back(ReflectionUtility::NameOf(required));
      } else if (found.size() > 1) {
        redundant += '\n';
        redundant += ReflectionUtility::NameOf(required);
        redundant += ": ";
        for (size_t k = 0; k < found.size(); ++k) {
          if (k) redundant += ", ";
          redundant += types[found[k]]->FullName();
        }
      }
      for (size_t j : found) after[i].push_back(j);
    }
    if (!missing.empty() || !redundant.empty()) {
      std::string text = "Cannot Initialize Core. Services required by '" + types[i]->FullName() +
                         "' are not set up correctly.";
      text += "\nMissing required services: ";
      for (size_t k = 0; k < missing.size(); ++k) {
        if (k) text += ", ";
        text += missing[k];
      }
      text += "\nRedundant implementations found of required service types:" + redundant;
      Log::Error(text);
      ok = false;
    }
    // Unlike RequiredServices, this only orders: having no implementer is fine, and several all go
    // first.
    for (std::type_index t : instances[i]->StartAfter())
      for (size_t j : implementers(t, i)) after[i].push_back(j);
  }
  if (!ok) return false;

  // Depth-first order that keeps discovery order among independent services.
  std::vector<int> mark(n, 0);
  std::vector<size_t> order;
  std::optional<size_t> cycle;
  // mark is 0 for unseen, 1 while a service's dependencies are being visited and 2 once it is in
  // order. If service 0 needs service 2 and service 1 needs nothing, visit(0) first places 2, then
  // 0, and visit(1) adds 1, giving 2, 0, 1.
  std::function<bool(size_t)> visit = [&](size_t i) {
    if (mark[i] == 2) return true;
    if (mark[i] == 1) {
      cycle = i;
      return false;
    }
    mark[i] = 1;
    for (size_t d : after[i])
      if (!visit(d)) return false;
    mark[i] = 2;
    order.push_back(i);
    return true;
  };
  for (size_t i = 0; i < n; ++i) {
    if (!visit(i)) {
      std::string inner = "Cyclic dependency found on item '" + types[*cycle]->FullName() + "'";
      Log::Error(
          "Core initialization failed. Cyclic dependency between services found. Details can be found in "
          "inner "
          "exception:\n'" +
          inner + "'");
      return false;
    }
  }
  // state.services is touched only here, after all checks have passed; a failed preparation leaves
  // the previous list to the caller.
  state.services.clear();
  for (size_t i : order) state.services.push_back(instances[i]);
  return true;
}

// A service that reports inside StartService makes done call StartFrom for the next index before
// the current call returns, so the chain works alike for immediate and later reports.
void StartFrom(size_t index, uint64_t attempt, std::shared_ptr<std::vector<std::string>> ignored,
               std::function<void(bool)> callback) {
  if (attempt != state.attempt || !state.initializing) return;
  if (index >= state.services.size()) {
    Finish(true, callback);
    return;
  }
  std::shared_ptr<IService> service = state.services[index];
  const std::string name = NameOf(*service);
  Log::InfoFormat("Initialize service of type '{0}'", name);
  auto reported = std::make_shared<bool>(false);
  // Only the first report counts. A service that reports success and then throws gets a logged
  // error, but the done(false) below does nothing.
  auto done = [=](bool success) {
    if (*reported || attempt != state.attempt || !state.initializing) return;
    *reported = true;
    Log::InfoFormat("'{0}' initialization finished with {1}.", name, success ? "success" : "failure");
    // The name must match an entry of ignoredInitializationFailureTypes exactly; then the chain
    // goes on and the failed service stays in the list.
    if (!success && std::find(ignored->begin(), ignored->end(), name) == ignored->end()) {
      Log::ErrorFormat("Core initialization failed. Service that failed to initialize is '{0}'", name);
      Finish(false, callback);
      return;
    }
    StartFrom(index + 1, attempt, ignored, callback);
  };
  try {
    service->StartService(done);
  } catch (const std::exception& e) {
    Log::ErrorFormat("Initialize of '{0}' threw: {1}", name, e.what());
    done(false);
  } catch (...) {
    Log::ErrorFormat("Initialize of '{0}' threw: {1}", name, "unknown exception");
    done(false);
  }
}

// Takes its own copy of the list, so clearing state.services meanwhile does not disturb the walk.
// index counts from the end: with three services, index 0 stops services[2] and index 2 stops
// services[0].
void StopFrom(size_t index, std::vector<std::shared_ptr<IService>> services, uint64_t attempt,
              std::function<void()> callback) {
  if (attempt != state.attempt) return;
  // Dependents stop before what they depend on.
  while (index < services.size() && !services[services.size() - 1 - index]->IsInitialized()) ++index;
  if (index >= services.size()) {
    // Cleared before the event, so a listener of Deinitialized may start the kit again. The
    // service instances stay listed until the next start or a ShutDown that clears them.
    state.initialized = false;
    state.deinitializing = false;
    Core::Deinitialized.Raise();
    if (callback) callback();
    return;
  }
  auto service = services[services.size() - 1 - index];
  Log::InfoFormat("Deinitialize service of type '{0}'", NameOf(*service));
  auto reported = std::make_shared<bool>(false);
  auto next = [=] {
    if (*reported) return;
    *reported = true;
    StopFrom(index + 1, services, attempt, callback);
  };
  try {
    service->StopService(next);
  } catch (const std::exception& e) {
    Log::ErrorFormat("Deinitialize of '{0}' failed: {1}", NameOf(*service), e.what());
    // A stop that throws is treated as finished, so the remaining services still get stopped.
    next();
  }
}

}  // namespace

bool Core::IsInitialized() {
  return state.initialized;
}
bool Core::IsInitializing() {
  return state.initializing;
}
bool Core::IsShuttingDown() {
  return state.shuttingDown;
}
bool Core::IsDeinitializing() {
  return state.deinitializing;
}
bool Core::IsHashValid() {
  return state.hashValid;
}
std::shared_ptr<PropertyTree> Core::Config() {
  return Halvix::Config::Current();
}
std::shared_ptr<IRemoteConfigHandler> Core::RemoteConfigHandler() {
  return state.handler;
}
// Returns a reference to the live list, so a new start, a failed start or ShutDown can change it
// under a caller that kept it.
const std::vector<std::shared_ptr<IService>>& Core::Services() {
  return state.services;
}
// Takes effect at the next Initialize, which is when the flag is read; an engine reset sets it
// back to true.
void Core::SetReadConfigFromDevice(bool allowed) {
  state.readFromDevice = allowed;
}

void Core::Initialize(std::function<void(bool)> callback) {
  if (state.initialized) {
    Log::Warning("Core is already initialized. Cannot initialize it again until it's deinitialized.");
    return;
  }
  if (state.initializing) {
    Log::Warning(
        "Core is in process of initialization. Cannot Initialize it again until current initialization "
        "process "
        "fails or until it's deinitialized.");
    return;
  }
  CoreTypes::Register();
  Log::Instance();  // built here, on the main thread, rather than by whichever thread logs first
  const uint64_t attempt = ++state.attempt;
  state.initializing = true;
  WillInitialize.Raise();
  // A listener may have caused a state reset, which changes attempt and makes this start obsolete.
  if (attempt != state.attempt) return;

  auto text = LoadConfigText();
  // The digest covers the text as loaded, before a patch is applied, so a patch alone does not
  // make it invalid while a changed byte in the file does.
  state.hashValid = text && gm::Md5::HexDigest(*text) == Data::Config::ConfigHash::HashValue();
  auto tree = BuildConfiguration(text);
  if (!tree) {
    Finish(false, callback);
    return;
  }
  // Must come before the facade node is read, since GetConfigNode fills a new node from the
  // current tree.
  Halvix::Config::SetCurrent(tree);

  auto facade = Halvix::Config::GetConfigNode<ServicesFacadeConfigNode>();
  state.handler.reset();
  if (!facade->remoteConfigHandlerTypeName.empty()) {
    state.handler =
        ReflectionUtility::CreateInstance<IRemoteConfigHandler>(facade->remoteConfigHandlerTypeName);
    if (!state.handler)
      Log::WarningFormat("Remote config handler '{0}' not found or not a remote config handler.",
                         facade->remoteConfigHandlerTypeName);
    else
      state.handler->Attach(tree);
  }

  Exceptions::Start(tree->GetPropertyTree("diagnostics"));

  if (!PrepareServices()) {
    state.services.clear();
    Finish(false, callback);
    return;
  }
  auto ignored = std::make_shared<std::vector<std::string>>(facade->ignoredInitializationFailureTypes);
  StartFrom(0, attempt, ignored, std::move(callback));
}

void Core::Deinitialize(std::function<void()> callback) {
  if (state.deinitializing) {
    Log::Warning(
        "Core is being deinitialized. Cannot start another deinitialization process until current one is "
        "finished.");
    return;
  }
  if (!state.initialized) {
    Log::Warning("Cannot start deinitialization process until Core is initialized.");
    return;
  }
  state.deinitializing = true;
  Log::InfoFormat("Deinitializing Core class of type '{0}'", "Halvix.Core");
  WillDeinitialize.Raise();
  StopFrom(0, state.services, state.attempt, std::move(callback));
}

void Core::ShutDown(bool clearServiceInstances, std::function<void()> callback) {
  if (state.shuttingDown) return;
  state.shuttingDown = true;
  // Becomes the callback of Deinitialize when there is something to stop, so it can run after
  // ShutDown has returned if a service stops asynchronously.
  auto finish = [clearServiceInstances, callback = std::move(callback)] {
    if (clearServiceInstances) state.services.clear();
    Utility::NativeProxyUtility::RemoveAll();
    state.shuttingDown = false;
    if (callback) callback();
  };
  if (state.initialized && !state.deinitializing)
    Deinitialize(finish);
  else
    finish();
}

void Core::InitializeOnLoad() {
  // Without the registered types the node's LoadFrom would find no type information and the flag
  // would keep its built-in value.
  CoreTypes::Register();
  if (Halvix::Config::GetConfigNode<ServicesFacadeConfigNode>()->initializeCoreAutomatically) Initialize();
}

}  // namespace Halvix
