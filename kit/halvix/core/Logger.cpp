/*
 * Decides which outputs a log message reaches and hands it to them. A call loads the current
 * snapshot, returns early when no active configuration takes the severity, then asks Passes about
 * each configuration and writes to the outputs of those that accept. AddConfig and RemoveConfig
 * work on a copy of the active list under mutex_: Build turns a configuration into an unchanging
 * record, and Publish swaps in a snapshot holding the new list. Build can itself log, so a
 * snapshot has to exist before its first use.
 */
#include "kit/halvix/core/Logger.h"

#include <algorithm>
#include <typeinfo>

#include "kit/halvix/core/CoreTypes.h"
#include "kit/halvix/core/DefaultOutputConfig.h"
#include "kit/halvix/core/LoggerOutputInitializer.h"
#include "kit/halvix/core/TypeRegistry.h"

namespace Halvix::FilteredLogger {

namespace {
// Counts dots plus one: "Net.Http.Get" gives 3, and an empty category still counts as 1.
size_t Segments(const std::string& category) {
  return static_cast<size_t>(std::count(category.begin(), category.end(), '.')) + 1;
}

// typeid on the reference yields the dynamic class; an unregistered one falls back to the
// implementation's own type name.
std::string ConfigTypeName(const ILoggerOutputConfig& config) {
  if (const TypeInfo* info = TypeRegistry::Find(typeid(config))) return info->FullName();
  return typeid(config).name();
}
// Which rule of a configuration decides for a call site, remembered per thread. A configuration never
// changes once built and its serial is never reused, so (serial, site) always maps to the same rule.
struct RuleChoice {
  uint64_t configuration;  // serial; 0 marks an empty slot
  const char* site;
  int rule;  // -1: no rule matches
};
constexpr size_t kRuleChoices = 64;
// Being per thread, the table needs no lock. Entries of removed configurations need no flushing
// either, since their serial never comes up again.
thread_local RuleChoice ruleChoices[kRuleChoices];
// Starts at 1 because serial 0 marks an empty slot.
std::atomic<uint64_t> nextSerial{1};

// Different pairs can share a slot, so a reader must compare both fields before using the rule,
// and a writer simply replaces what is there.
RuleChoice& ChoiceSlot(uint64_t configuration, const char* site) {
  auto h = configuration * 0x9E3779B97F4A7C15ull + (reinterpret_cast<uintptr_t>(site) >> 3);
  return ruleChoices[(h >> 32) % kRuleChoices];
}
}  // namespace

// The caller's categories, derived on first need and then shared by every output of one call.
class Logger::LazyCategories {
 public:
  // Holds only a pointer to the site, so it must not outlive the call. The flag is taken once, so
  // switching it from another thread cannot change the answer halfway through a call.
  LazyCategories(const std::source_location* site, bool autogenerate)
      : site_(site), autogenerate_(autogenerate) {}
  const CallerCategories* Get() {
    if (!tried_) {
      tried_ = true;
      if (site_ && autogenerate_) value_ = &CallerCategories::ForSite(*site_);
    }
    return value_;
  }
  // The call site's identity when categories are derived from it, else null.
  const char* SiteKey() const { return site_ && autogenerate_ ? site_->function_name() : nullptr; }

 private:
  const std::source_location* site_;
  bool autogenerate_;
  // Separate from value_, because null is a valid outcome too.
  bool tried_ = false;
  const CallerCategories* value_ = nullptr;
};

Logger::Logger() {
  // Has to precede Construct, which looks up output and loader classes in TypeRegistry.
  CoreTypes::Register();
  Construct(nullptr);
}

Logger::Logger(LoaderList loaders) {
  CoreTypes::Register();
  Construct(&loaders);
}

// Defined here because deleting initializer_ needs the complete LoggerOutputInitializer type.
// Members are destroyed in reverse order, so initializer_ goes first and unsubscribes while the
// rest of the logger still exists.
Logger::~Logger() = default;

void Logger::Construct(LoaderList* loaders) {
  auto config = std::make_shared<DefaultOutputConfig>();
  builtInConfig_ = config;
  // Current() needs a snapshot to dereference if Build logs, so an empty one goes in before the
  // built-in configuration is built.
  auto empty = std::make_unique<Snapshot>();
  const Snapshot* first = empty.get();
  snapshots_.push_back(std::move(empty));
  snapshot_.store(first, std::memory_order_release);
  builtIn_ = Build(builtInConfig_, *first);
  // Passing false leaves defaultKnown_ unset, so the query without an output passes everything
  // until a configuration is added or removed.
  Publish({builtIn_}, false);
  initializer_ = std::make_unique<LoggerOutputInitializer>(
      *this, loaders ? std::move(*loaders) : LoggerOutputInitializer::DiscoverLoaders());
  // This calls back into AddConfig, so builtIn_ must already be active for a loaded configuration
  // to displace it.
  initializer_->LoadOutputsConfigs();
}

// Copies the configuration's answers into a record. Later edits to the config object therefore
// take effect only when it is removed and added again.
std::shared_ptr<const Logger::OutputConfiguration> Logger::Build(const ConfigPtr& config,
                                                                 const Snapshot& current) {
  auto c = std::make_shared<OutputConfiguration>();
  c->serial = nextSerial.fetch_add(1, std::memory_order_relaxed);
  c->config = config;
  c->outputType = config->OutputProviderType();
  c->typeFilter = config->TypeFilter();
  c->disablesBuiltIn = config->DisableBuiltInOutput();

  // Share the output instance of an active configuration naming the same class.
  for (auto& a : current.active) {
    if (a->outputType == c->outputType) {
      c->output = a->output;
      break;
    }
  }
  if (!c->output) {
    // If no output can be made, the pointer stays null: the configuration still becomes active,
    // but Dispatch writes nothing for it.
    if (const TypeInfo* type = TypeRegistry::Find(c->outputType)) c->output = type->CreateAs<ILoggerOutput>();
  }

  if (auto categories = config->Categories()) {
    c->sortedCategories = std::move(*categories);
    // Deeper rules come first, and rules of equal depth keep their configured order: "Net",
    // "Net.Http", "UI" becomes "Net.Http", "Net", "UI". Passes relies on this, as it stops at the
    // first match.
    std::stable_sort(c->sortedCategories.begin(), c->sortedCategories.end(),
                     [](const CategoryConfig& a, const CategoryConfig& b) {
                       return Segments(a.category) > Segments(b.category);
                     });
    std::vector<std::string> duplicated;
    std::vector<CategoryConfig> unique;
    for (auto& rule : c->sortedCategories) {
      // Equal categories have equal depth, so the stable sort left the one configured first in
      // front, and that is the one kept.
      bool seen = std::any_of(unique.begin(), unique.end(),
                              [&](const CategoryConfig& u) { return u.category == rule.category; });
      if (!seen) {
        unique.push_back(rule);
      } else if (std::find(duplicated.begin(), duplicated.end(), rule.category) == duplicated.end()) {
        duplicated.push_back(rule.category);
      }
    }
    if (!duplicated.empty()) {
      std::string text = "Output config '" + ConfigTypeName(*config) + "' contains duplicate categories:\n";
      for (auto& d : duplicated) text += d + "\n";
      text +=
          "First found category will be used and duplicates will be removed. Remove duplicates from config "
          "to get rid of this warning.";
      // The new record is not published yet, so this warning can only reach outputs that were
      // active before it.
      Log(text, DefaultPriority, Severity::Warning);
      c->sortedCategories = std::move(unique);
    }
  }
  // Filled after duplicates are dropped, so that an index means the same rule in both vectors.
  for (auto& rule : c->sortedCategories)
    c->ruleSegments.push_back(static_cast<uint32_t>(Segments(rule.category)));
  return c;
}

// Builds the complete snapshot before making it visible. With recomputeDefault the default
// configuration is set from then on: the first active one that disables the built-in output, else
// builtIn_.
void Logger::Publish(std::vector<std::shared_ptr<const OutputConfiguration>> active, bool recomputeDefault) {
  auto next = std::make_unique<Snapshot>();
  next->active = std::move(active);
  for (auto& a : next->active) next->anyFilter = next->anyFilter | a->typeFilter;
  if (recomputeDefault) defaultKnown_ = true;
  if (defaultKnown_) {
    // Raw pointers suffice: builtIn_ lives as long as the logger, and the others are held by this
    // snapshot's own list.
    next->defaultConfiguration = builtIn_.get();
    for (auto& a : next->active)
      if (a->disablesBuiltIn) {
        next->defaultConfiguration = a.get();
        break;
      }
  }
  const Snapshot* raw = next.get();
  snapshots_.push_back(std::move(next));
  // The release store pairs with the acquire load in Current(), so a thread that sees the pointer
  // also sees the filled snapshot.
  snapshot_.store(raw, std::memory_order_release);
}

void Logger::AddConfig(const ConfigPtr& config) {
  if (!config) return;
  std::lock_guard lock(mutex_);
  const Snapshot& current = Current();
  for (auto& a : current.active) {
    if (a->config == config) {
      Log("You are trying to load already loaded config.", DefaultPriority, Severity::Warning);
      return;
    }
  }
  auto built = Build(config, current);
  // Read again after Build: its warning runs output code, which may re-enter through the recursive
  // mutex and change the list.
  std::vector<std::shared_ptr<const OutputConfiguration>> active = Current().active;
  // Only the built-in record is displaced; other configurations stay active beside the new one.
  if (built->disablesBuiltIn) std::erase(active, builtIn_);
  active.push_back(std::move(built));
  Publish(std::move(active), true);
}

void Logger::RemoveConfig(const ConfigPtr& config) {
  if (!config) return;
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<const OutputConfiguration>> active = Current().active;
  auto it = std::find_if(active.begin(), active.end(), [&](auto& a) { return a->config == config; });
  if (it == active.end()) return;
  bool disabled = (*it)->disablesBuiltIn;
  active.erase(it);
  // The built-in output returns only when the last configuration disabling it has gone. The search
  // keeps it from being listed twice.
  if (disabled && std::none_of(active.begin(), active.end(), [](auto& a) { return a->disablesBuiltIn; }) &&
      std::find(active.begin(), active.end(), builtIn_) == active.end())
    active.push_back(builtIn_);
  Publish(std::move(active), true);
}

// Tests severity first, then lets the first matching rule alone decide; a message that matches no
// rule passes. With rules "Net.Http" (minimum priority 5) and "Net" (minimum 0), a caller whose
// prefixes include both and who logs at priority 3 is rejected, because "Net.Http" is chosen and
// "Net" is not consulted.
inline bool Logger::Passes(const OutputConfiguration& c, uint32_t priority, Severity severity,
                           const std::vector<std::string>* categories, LazyCategories& derived) const {
  if (!Overlaps(severity, c.typeFilter)) return false;
  if (c.sortedCategories.empty()) return true;
  // Only the choice of rule is remembered. Severity and priority can differ between calls from one
  // site, so they are tested each time.
  auto decide = [&](int rule) {
    if (rule < 0) return true;
    const CategoryConfig& r = c.sortedCategories[rule];
    return Overlaps(severity, r.logTypeFilter) && priority >= r.minimumPriority;
  };
  // Explicit categories can change which rule matches, so such queries bypass the per-site memory.
  const char* site = categories ? nullptr : derived.SiteKey();
  if (site) {
    RuleChoice& slot = ChoiceSlot(c.serial, site);
    if (slot.configuration == c.serial && slot.site == site) return decide(slot.rule);
  }
  // Given categories first, then the caller's own (when deriving is on).
  const CallerCategories* caller = derived.Get();
  size_t count = (categories ? categories->size() : 0) + (caller ? caller->Count() : 0);
  if (count == 0) return true;
  int chosen = -1;
  for (size_t i = 0; i < c.sortedCategories.size() && chosen < 0; ++i) {
    const CategoryConfig& rule = c.sortedCategories[i];
    // Only the caller's prefix with as many segments as the rule can equal it.
    const uint32_t segments = c.ruleSegments[i];
    // A two-segment rule is compared with At(1) only; the length test keeps that index within the
    // caller's prefixes.
    bool match = caller && segments <= caller->Count() && caller->At(segments - 1) == rule.category;
    if (!match && categories)
      match = std::find(categories->begin(), categories->end(), rule.category) != categories->end();
    if (match) chosen = static_cast<int>(i);
  }
  // A result of -1 is stored as well, which spares unmatched sites the search next time.
  if (site) ChoiceSlot(c.serial, site) = RuleChoice{c.serial, site, chosen};
  return decide(chosen);
}

// Consults the default configuration alone, so the answer can differ from what another active
// output would do.
bool Logger::CanDisplayLog(uint32_t priority, Severity severity, const std::vector<std::string>* categories,
                           const std::source_location* site) const {
  const Snapshot& s = Current();
  if (!s.defaultConfiguration) return true;
  LazyCategories derived(site, AutogenerateCategories());
  return Passes(*s.defaultConfiguration, priority, severity, categories, derived);
}

bool Logger::CanDisplayLog(const ILoggerOutputConfig* outputConfig, uint32_t priority, Severity severity,
                           const std::vector<std::string>* categories,
                           const std::source_location* site) const {
  const Snapshot& s = Current();
  for (auto& a : s.active) {
    if (a->config.get() != outputConfig) continue;
    LazyCategories derived(site, AutogenerateCategories());
    return Passes(*a, priority, severity, categories, derived);
  }
  return true;
}

// The loop stays valid even if an output adds or removes configurations while writing: the
// snapshot it walks never changes and is kept.
template <class Write>
[[gnu::always_inline]] inline void Logger::Dispatch(uint32_t priority, Severity severity,
                                                    const std::source_location& site, Write write) {
  const Snapshot& s = Current();
  if (!Overlaps(severity, s.anyFilter)) return;
  LazyCategories derived(&site, AutogenerateCategories());
  for (auto& c : s.active) {
    if (!Passes(*c, priority, severity, nullptr, derived)) continue;
    if (c->output) write(*c->output);
  }
}

void Logger::Log(std::string_view message, uint32_t priority, Severity severity, const gm::Object* context,
                 const std::source_location& site) {
  Dispatch(priority, severity, site, [&](ILoggerOutput& out) {
    if (context)
      out.Log(message, priority, severity, context);
    else
      out.Log(message, priority, severity);
  });
}

void Logger::Log(MessageBuilder builder, uint32_t priority, Severity severity, const gm::Object* context,
                 const std::source_location& site) {
  Dispatch(priority, severity, site, [&](ILoggerOutput& out) {
    std::string text = builder();
    if (context)
      out.Log(text, priority, severity, context);
    else
      out.Log(text, priority, severity);
  });
}

void Logger::LogFormat(const MessageArgs& args, uint32_t priority, Severity severity,
                       const gm::Object* context, const std::source_location& site) {
  std::string text;
  // A flag of its own, because an empty text is a valid result and must not cause a second
  // formatting.
  bool formatted = false;
  Dispatch(priority, severity, site, [&](ILoggerOutput& out) {
    if (!formatted) {
      text = args.GetMessage();
      formatted = true;
    }
    if (context)
      out.Log(text, priority, severity, context);
    else
      out.Log(text, priority, severity);
  });
}

std::vector<Logger::ConfigPtr> Logger::ActiveConfigs() const {
  std::vector<ConfigPtr> out;
  for (auto& a : Current().active) out.push_back(a->config);
  return out;
}

// Null means either that the configuration is not active or that no output could be made for it.
std::shared_ptr<ILoggerOutput> Logger::OutputOf(const ILoggerOutputConfig* config) const {
  for (auto& a : Current().active)
    if (a->config.get() == config) return a->output;
  return nullptr;
}

const ILoggerOutputConfig* Logger::DefaultOutputConfiguration() const {
  const Snapshot& s = Current();
  return s.defaultConfiguration ? s.defaultConfiguration->config.get() : nullptr;
}

}  // namespace Halvix::FilteredLogger
