#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "kit/halvix/core/CallerCategories.h"
#include "kit/halvix/core/CategoryConfig.h"
#include "kit/halvix/core/ILoggerOutput.h"
#include "kit/halvix/core/ILoggerOutputConfig.h"
#include "kit/halvix/core/ILoggerOutputConfigLoader.h"
#include "kit/halvix/core/MessageArgs.h"
#include "kit/halvix/core/MessageBuilder.h"
#include "kit/halvix/core/Severity.h"

namespace Halvix::FilteredLogger {

class LoggerOutputInitializer;

// A filter in front of one or more outputs. Each active output configuration decides by severity, and by
// category rules matched against the caller's categories (most specific rule first), whether a message
// reaches its output. Messages are offered to the configurations in list order; nothing is added to the
// text.
//
// Logging is safe from any thread at any time: a call reads one immutable snapshot of the active
// configurations. Adding and removing configurations build a new snapshot and publish it; old snapshots are
// kept for the logger's life (changes are rare), so a thread still reading one is never left dangling.
class Logger {
 public:
  static constexpr uint32_t DefaultPriority = 0;
  using ConfigPtr = std::shared_ptr<ILoggerOutputConfig>;
  using LoaderList = std::vector<std::shared_ptr<ILoggerOutputConfigLoader>>;

  // The configuration as the logger holds it once added; never changed afterwards.
  struct OutputConfiguration {
    ConfigPtr config;
    std::shared_ptr<ILoggerOutput> output;  // null when the named class is not an output
    std::string outputType;
    Severity typeFilter = DefaultSeverityFilter;
    bool disablesBuiltIn = false;
    std::vector<CategoryConfig> sortedCategories;  // most dot-separated segments first
    std::vector<uint32_t> ruleSegments;            // segments of each sorted rule's category
    uint64_t serial = 0;                           // unique for the process, never reused
  };

  // Loads from every concrete loader class registered with the TypeRegistry.
  Logger();
  explicit Logger(LoaderList loaders);
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  bool AutogenerateCategories() const { return autogenerate_.load(std::memory_order_relaxed); }
  void SetAutogenerateCategories(bool value) { autogenerate_.store(value, std::memory_order_relaxed); }

  void AddConfig(const ConfigPtr& config);
  void RemoveConfig(const ConfigPtr& config);

  // Filter queries. categories, when given, are searched before those derived from the call site; site is
  // used only when no categories are given and AutogenerateCategories is on.
  bool CanDisplayLog(uint32_t priority, Severity severity,
                     const std::vector<std::string>* categories = nullptr,
                     const std::source_location* site = nullptr) const;
  // Against the active configuration made from outputConfig; one that is not active passes everything.
  bool CanDisplayLog(const ILoggerOutputConfig* outputConfig, uint32_t priority, Severity severity,
                     const std::vector<std::string>* categories = nullptr,
                     const std::source_location* site = nullptr) const;

  void Log(std::string_view message, uint32_t priority, Severity severity,
           const gm::Object* context = nullptr,
           const std::source_location& site = std::source_location::current());
  // The builder runs once for each output that accepts the message, never when none does.
  void Log(MessageBuilder builder, uint32_t priority, Severity severity, const gm::Object* context = nullptr,
           const std::source_location& site = std::source_location::current());
  // Formatted at most once, only when some output accepts the message.
  void LogFormat(const MessageArgs& args, uint32_t priority, Severity severity,
                 const gm::Object* context = nullptr,
                 const std::source_location& site = std::source_location::current());

  // True when no active output takes this severity at all: the cheap first test of every call.
  bool RejectsAll(Severity severity) const { return !Overlaps(severity, Current().anyFilter); }

  // Inspection (tests, the tester overlay).
  std::vector<ConfigPtr> ActiveConfigs() const;
  std::shared_ptr<ILoggerOutput> OutputOf(const ILoggerOutputConfig* config) const;
  // The configuration the queries without an output consult; null until a configuration was added or removed.
  const ILoggerOutputConfig* DefaultOutputConfiguration() const;
  const ConfigPtr& BuiltInConfig() const { return builtInConfig_; }

 private:
  struct Snapshot {
    std::vector<std::shared_ptr<const OutputConfiguration>> active;
    const OutputConfiguration* defaultConfiguration = nullptr;
    Severity anyFilter = Severity::None;  // union of the active type filters: a quick reject
  };
  class LazyCategories;

  void Construct(LoaderList* loaders);
  std::shared_ptr<const OutputConfiguration> Build(const ConfigPtr& config, const Snapshot& current);
  void Publish(std::vector<std::shared_ptr<const OutputConfiguration>> active, bool recomputeDefault);
  bool Passes(const OutputConfiguration& c, uint32_t priority, Severity severity,
              const std::vector<std::string>* categories, LazyCategories& derived) const;
  const Snapshot& Current() const { return *snapshot_.load(std::memory_order_acquire); }
  template <class Write>
  void Dispatch(uint32_t priority, Severity severity, const std::source_location& site, Write write);

  std::atomic<const Snapshot*> snapshot_{nullptr};
  std::vector<std::unique_ptr<const Snapshot>> snapshots_;  // every snapshot ever published
  std::shared_ptr<const OutputConfiguration> builtIn_;
  ConfigPtr builtInConfig_;
  std::atomic<bool> autogenerate_{false};
  bool defaultKnown_ = false;
  mutable std::recursive_mutex mutex_;  // serialises changes; logging never takes it
  std::unique_ptr<LoggerOutputInitializer> initializer_;
};

}  // namespace Halvix::FilteredLogger
