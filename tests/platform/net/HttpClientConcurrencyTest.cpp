/*
 * Races cancellation against completion on one HttpClient shared by several threads, each starting
 * its own transfers and cancelling about half of them. Each transfer has a slot that its
 * completion callback fills in. After the threads are joined, the main thread waits for every
 * transfer and reads its slot, so a lost, repeated or mixed ending shows up.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "platform/net/HttpClient.h"
#include "support/LoopbackHttpServer.h"

namespace gm {
namespace {

using namespace std::chrono_literals;

// Transfers started from several threads and cancelled at random moments (before start, mid-body, after the
// end) each end exactly once, with either a whole answer or Cancelled, never anything in between.
TEST(HttpClientConcurrency, EveryTransferEndsOnceWhateverTheCancelRace) {
  test::LoopbackHttpServer server;
  server.server().Get("/data", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(64 * 1024, 'd'), "application/octet-stream");
  });
  server.Start();
  HttpClient client;

  constexpr int kThreads = 4;
  constexpr int kPerThread = 12;
  // Atomic because the callback and the final checks may run on different threads.
  struct Slot {
    std::atomic<int> completions{0};
    std::atomic<int> outcome{-1};  // 0 whole answer, 1 cancelled, 2 other
  };
  // Sized once and never grown, since the callbacks keep references into it. Each thread writes
  // only its own range, so the vectors need no lock.
  std::vector<Slot> slots(kThreads * kPerThread);
  std::vector<std::shared_ptr<HttpTransfer>> transfers(slots.size());
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Seeding with the thread number repeats the same choices on each run; only the timing
      // varies.
      std::mt19937 rng(static_cast<unsigned>(t));
      for (int i = 0; i < kPerThread; ++i) {
        // Thread 2 with i = 5 gets index 2 * 12 + 5 = 29.
        size_t index = static_cast<size_t>(t * kPerThread + i);
        HttpRequest request;
        request.url = server.Url("/data");
        Slot& slot = slots[index];
        auto transfer = client.Start(request, [&slot](HttpResponse& r) {
          bool whole = r.ok() && r.body.size() == 64 * 1024;
          // The outcome is stored before the count goes up, so a slot that counts as completed
          // already has its outcome.
          slot.outcome = whole ? 0 : (r.error == HttpError::Cancelled ? 1 : 2);
          ++slot.completions;
        });
        transfers[index] = transfer;
        if (rng() % 2) {
          // The delay of under 2 ms is meant to fall anywhere in the life of a 64 KiB loopback
          // transfer.
          std::this_thread::sleep_for(std::chrono::microseconds(rng() % 2000));
          transfer->Cancel();
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  for (size_t i = 0; i < slots.size(); ++i) {
    // The callback may still be pending after the join, so each transfer is waited for before its
    // slot is read.
    ASSERT_TRUE(transfers[i]->Wait(30s)) << i;
    EXPECT_EQ(slots[i].completions.load(), 1) << i;
    EXPECT_NE(slots[i].outcome.load(), 2) << i;
  }
}

}  // namespace
}  // namespace gm
