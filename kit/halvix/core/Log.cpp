/*
 * Owns the process-wide Logger and forwards the calls of Log to it. Each forwarding call fetches
 * the logger through Instance, which builds it on first use under a mutex. While the building
 * thread is inside the constructor, Instance gives it null, and its messages go to the console
 * through WriteUnfiltered.
 */
#include "kit/halvix/core/Log.h"

#include <atomic>
#include <mutex>

#include "kit/halvix/core/Logger.h"
#include "platform/core/Console.h"

namespace Halvix {

using FilteredLogger::Logger;

namespace {
std::atomic<Logger*> instance{nullptr};
std::atomic<bool> constructing{false};
// Per thread, unlike constructing: it tells the building thread, which must not wait for itself,
// from other threads, which must wait for the finished logger.
thread_local bool buildingHere = false;

// A function-local static is ready at its first use, so logging works even during the static
// initialisation of other files.
std::mutex& BuildMutex() {
  static std::mutex m;
  return m;
}

// Lines written while the logger is being built skip the filter rather than get lost.
void WriteUnfiltered(Log::Severity severity, std::string_view text) {
  // Priority, context and call site are not shown here, and a severity without a case is dropped.
  switch (severity) {
    case Log::Severity::Error:
      gm::Console::Error(text);
      break;
    case Log::Severity::Warning:
      gm::Console::Warning(text);
      break;
    case Log::Severity::Info:
      gm::Console::Info(text);
      break;
    default:
      break;
  }
}
}  // namespace

bool Log::IsCreated() {
  return instance.load(std::memory_order_acquire) != nullptr;
}

bool Log::IsConstructing() {
  return constructing.load(std::memory_order_acquire);
}

Logger* Log::Instance() {
  if (Logger* l = instance.load(std::memory_order_acquire)) return l;
  // A log call from inside the constructor would otherwise lock the mutex this thread already
  // holds. Other threads block on that mutex, so the constructor must not wait for a thread that
  // logs.
  if (buildingHere) return nullptr;
  std::lock_guard lock(BuildMutex());
  // Another thread may have finished the logger while this one waited for the lock.
  if (Logger* l = instance.load(std::memory_order_acquire)) return l;
  buildingHere = true;
  constructing.store(true, std::memory_order_release);
  // Never destroyed: worker threads may log until the very end of the process.
  Logger* l = new Logger();
  // Published before constructing is cleared, so a thread that sees construction ended also sees
  // the logger.
  instance.store(l, std::memory_order_release);
  constructing.store(false, std::memory_order_release);
  buildingHere = false;
  return l;
}

bool Log::AutogenerateCategories() {
  Logger* l = Instance();
  return l && l->AutogenerateCategories();
}

void Log::SetAutogenerateCategories(bool value) {
  if (Logger* l = Instance()) l->SetAutogenerateCategories(value);
}

void Log::AddConfig(const std::shared_ptr<FilteredLogger::ILoggerOutputConfig>& config) {
  if (Logger* l = Instance()) l->AddConfig(config);
}

void Log::RemoveConfig(const std::shared_ptr<FilteredLogger::ILoggerOutputConfig>& config) {
  if (Logger* l = Instance()) l->RemoveConfig(config);
}

bool Log::CanDisplay(const FilteredLogger::ILoggerOutputConfig* config, bool named, uint32_t priority,
                     Severity severity, const std::source_location& site) {
  Logger* l = Instance();
  // Matches the write functions, which do not filter while the logger is missing.
  if (!l) return true;
  return named ? l->CanDisplayLog(config, priority, severity, nullptr, &site)
               : l->CanDisplayLog(priority, severity, nullptr, &site);
}

void Log::Write(Severity severity, uint32_t priority, std::string_view message, const gm::Object* context,
                const std::source_location& site) {
  Logger* l = Instance();
  // The fallback comes before the filter check because there is no logger to ask yet.
  if (!l) return WriteUnfiltered(severity, message);
  if (!l->RejectsAll(severity)) l->Log(message, priority, severity, context, site);
}

void Log::WriteBuilt(Severity severity, uint32_t priority, FilteredLogger::MessageBuilder builder,
                     const gm::Object* context, const std::source_location& site) {
  Logger* l = Instance();
  if (!l) return WriteUnfiltered(severity, builder());
  // The builder has not run at this point, so a severity rejected here costs no message text.
  if (!l->RejectsAll(severity)) l->Log(builder, priority, severity, context, site);
}

void Log::WriteFormat(Severity severity, uint32_t priority, const FilteredLogger::MessageArgs& args,
                      const gm::Object* context, const std::source_location& site) {
  Logger* l = Instance();
  if (!l) return WriteUnfiltered(severity, args.GetMessage());
  if (!l->RejectsAll(severity)) l->LogFormat(args, priority, severity, context, site);
}

}  // namespace Halvix
