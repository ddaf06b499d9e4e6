// The cost of a kit log call that every output rejects, and the throughput of the main-thread queue fed by
// four producer threads. Each runs beside a straightforward baseline: a logger that builds the message and
// checks its filter under a lock, and a queue that is a vector behind a mutex. Allocations per call are
// counted with a replaced global operator new.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "kit/halvix/core/Config.h"
#include "kit/halvix/core/Json.h"
#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/ThreadUtility.h"

namespace {
std::atomic<uint64_t> allocations{0};
}

// GCC pairs the inlined replacement delete with its built-in new and warns; the pair here is malloc/free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

using Halvix::Log;
using Halvix::FilteredLogger::Severity;

// The kit's logger configured as a shipped game might be: errors only; or every severity with a rule that
// keeps only errors from this file's quiet caller.
void ConfigureLogger(bool withRule) {
  static bool built = (Log::Instance(), true);
  (void)built;
  std::string text =
      withRule ? R"({"logger": {"releaseBuildFilterSettings": {"typeFilter": 7}, "customCategories": [)"
                 R"({"category": "Bench.Quiet", "logTypeFilter": 4}]}})"
               : R"({"logger": {"releaseBuildFilterSettings": {"typeFilter": 4}}})";
  Halvix::Config::SetCurrent(Halvix::Json::GetPropertyTreeFromJson(text));
}

void ReportAllocations(benchmark::State& state, uint64_t before) {
  state.counters["allocs/call"] = benchmark::Counter(static_cast<double>(allocations.load() - before) /
                                                     static_cast<double>(state.iterations()));
}

// Straightforward: the text is built first, then the filter is read under a lock.
class NaiveLogger {
 public:
  void Log(const std::string& message, Severity severity) {
    std::lock_guard lock(mutex_);
    if (Halvix::FilteredLogger::Overlaps(severity, filter_)) sink_ += message.size();
  }
  size_t sink_ = 0;

 private:
  std::mutex mutex_;
  Severity filter_ = Severity::Error;
};

void BM_Rejected_KitLog(benchmark::State& state) {
  ConfigureLogger(false);
  uint64_t before = allocations.load();
  for (auto _ : state) Log::Info("Initialize service of type 'Halvix.Utility.FrameHostService'");
  ReportAllocations(state, before);
}
BENCHMARK(BM_Rejected_KitLog);

void BM_Rejected_KitLogFormat(benchmark::State& state) {
  ConfigureLogger(false);
  uint64_t before = allocations.load();
  int i = 0;
  std::string name = "Halvix.Utility.FrameHostService";
  for (auto _ : state) Log::InfoFormat("'{0}' initialization finished with {1} ({2}).", name, "success", ++i);
  ReportAllocations(state, before);
}
BENCHMARK(BM_Rejected_KitLogFormat);

void BM_Rejected_KitLogBuilder(benchmark::State& state) {
  ConfigureLogger(false);
  uint64_t before = allocations.load();
  int i = 0;
  for (auto _ : state) Log::Info([&] { return "frame " + std::to_string(++i); });
  ReportAllocations(state, before);
}
BENCHMARK(BM_Rejected_KitLogBuilder);

}  // namespace

// A caller whose categories a rule rejects: the severity passes the output, the call site's rule does not.
namespace Bench::Quiet {
struct Caller {
  static void Run(benchmark::State& state) {
    ConfigureLogger(true);
    Log::SetAutogenerateCategories(true);
    uint64_t before = allocations.load();
    for (auto _ : state) Log::Warning("quiet caller");
    ReportAllocations(state, before);
  }
};
}  // namespace Bench::Quiet

namespace {

void BM_Rejected_KitLogByCategoryRule(benchmark::State& state) {
  Bench::Quiet::Caller::Run(state);
}
BENCHMARK(BM_Rejected_KitLogByCategoryRule);

void BM_Rejected_BaselineBuildThenCheck(benchmark::State& state) {
  NaiveLogger logger;
  uint64_t before = allocations.load();
  std::string name = "Halvix.Utility.FrameHostService";
  int i = 0;
  for (auto _ : state)
    logger.Log("'" + name + "' initialization finished with success (" + std::to_string(++i) + ").",
               Severity::Info);
  benchmark::DoNotOptimize(logger.sink_);
  ReportAllocations(state, before);
}
BENCHMARK(BM_Rejected_BaselineBuildThenCheck);

void BM_Rejected_BaselineLiteralThenCheck(benchmark::State& state) {
  NaiveLogger logger;
  uint64_t before = allocations.load();
  for (auto _ : state)
    logger.Log("Initialize service of type 'Halvix.Utility.FrameHostService'", Severity::Info);
  benchmark::DoNotOptimize(logger.sink_);
  ReportAllocations(state, before);
}
BENCHMARK(BM_Rejected_BaselineLiteralThenCheck);

// Four producers queue kItems each; the main thread pumps until all have run.
constexpr int kProducers = 4;
constexpr int kItems = 50000;

template <class Post, class Pump>
void RunQueue(benchmark::State& state, Post post, Pump pump) {
  uint64_t before = allocations.load();
  for (auto _ : state) {
    std::atomic<int> ran{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
      producers.emplace_back([&] {
        for (int i = 0; i < kItems; ++i) post([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
      });
    while (ran.load(std::memory_order_relaxed) < kProducers * kItems) pump();
    for (auto& t : producers) t.join();
  }
  state.SetItemsProcessed(state.iterations() * kProducers * kItems);
  state.counters["allocs/item"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before) /
                         static_cast<double>(state.iterations() * kProducers * kItems));
}

void BM_Queue_ThreadUtility(benchmark::State& state) {
  Halvix::Utility::ThreadUtility::SetMainThreadId();
  RunQueue(
      state,
      [](std::function<void()> f) { Halvix::Utility::ThreadUtility::ExecuteOnMainThread(std::move(f)); },
      [] { Halvix::Utility::ThreadUtility::InvokeAwaitingCallbacks(); });
}
BENCHMARK(BM_Queue_ThreadUtility)->Unit(benchmark::kMillisecond)->UseRealTime();

// Straightforward: a vector of callbacks behind a mutex, swapped out whole by the pump.
class MutexQueue {
 public:
  void Post(std::function<void()> f) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(f));
  }
  void Pump() {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard lock(mutex_);
      batch.swap(queue_);
    }
    for (auto& f : batch) f();
  }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

void BM_Queue_BaselineMutexVector(benchmark::State& state) {
  MutexQueue queue;
  RunQueue(
      state, [&](std::function<void()> f) { queue.Post(std::move(f)); }, [&] { queue.Pump(); });
}
BENCHMARK(BM_Queue_BaselineMutexVector)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
