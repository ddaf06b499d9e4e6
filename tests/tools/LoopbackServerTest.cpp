/*
 * Exercises the loopback server over real HTTP requests: starting, answering, stopping, and
 * releasing handlers that block. The probe server registers its routes in its constructor, before
 * a test starts it. For a blocking route, a test sends the request from a second thread and polls
 * an atomic counter until the handler has been entered. Only then does it stop or release the
 * server, so the signal meets a request already in progress.
 */
#include "tools/loopback_server/LoopbackServer.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

#include "support/LoopbackHttpServer.h"  // the ThreadSanitizer suppressions for the HTTP library

namespace gm::tools {
namespace {

// A server on the base: /hello answers, /stall waits for Stop, /limited waits 50 ms at most and tells which
// came first, /own waits on the server's own flag, which only its OnStop sets.
class ProbeServer : public LoopbackServer {
 public:
  ProbeServer() : LoopbackServer(4) {
    http().Get("/hello",
               [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
    http().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      ++waiting_;
      WaitForStop();
      res.status = 503;
    });
    http().Get("/limited", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(WaitForStop(std::chrono::milliseconds(50)) ? "stopped" : "timeout", "text/plain");
    });
    http().Get("/own", [this](const httplib::Request&, httplib::Response& res) {
      ++waiting_;
      std::unique_lock lock(mutex_);
      // The flag is checked under the mutex before sleeping, so a stop that lands between the
      // counter's increment and this wait is not missed.
      released_changed_.wait(lock, [this] { return released_; });
      res.status = 503;
    });
  }
  // Stopping here, while this class is still whole, lets the virtual OnStop reach the override
  // below. From the base destructor it could not, and the flag, mutex and condition variable would
  // already be gone.
  ~ProbeServer() override { Stop(); }
  using LoopbackServer::ReleaseWaiting;
  // Counts entries into the two blocking routes and never goes down; server threads write it while
  // the test thread polls it.
  std::atomic<int> waiting_{0};

 private:
  void OnStop() override {
    std::lock_guard lock(mutex_);
    released_ = true;
    released_changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable released_changed_;
  bool released_ = false;
};

TEST(LoopbackServerTest, ServesOnItsPortAndIsNotStartedTwice) {
  ProbeServer server;
  ASSERT_TRUE(server.Start());
  ASSERT_GT(server.port(), 0);
  EXPECT_EQ(server.BaseUrl(), "http://127.0.0.1:" + std::to_string(server.port()));
  httplib::Client client(server.BaseUrl());
  auto hello = client.Get("/hello");
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->body, "hi");
  auto limited = client.Get("/limited");
  ASSERT_TRUE(limited);
  EXPECT_EQ(limited->body, "timeout");
  EXPECT_FALSE(server.Start()) << "a running server is not started twice";
  ASSERT_TRUE(client.Get("/hello"));
}

TEST(LoopbackServerTest, StopEndsHandlersWaitingForItOrOnTheServersOwnSignal) {
  for (const char* path : {"/stall", "/own"}) {
    SCOPED_TRACE(path);
    ProbeServer server;
    ASSERT_TRUE(server.Start());
    auto answer = std::async(std::launch::async, [url = server.BaseUrl(), path] {
      httplib::Client client(url);
      // Longer than the ten-second wait below, so a client giving up cannot pass for a handler
      // that ended.
      client.set_read_timeout(std::chrono::seconds(60));
      auto res = client.Get(path);
      return res ? res->status : -1;
    });
    while (server.waiting_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    auto stopped = std::async(std::launch::async, [&server] { server.Stop(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "Stop hangs";
    const int status = answer.get();
    // Stopping may cut the connection before the handler's 503 gets out, so no response at all
    // (-1) is accepted too.
    EXPECT_TRUE(status == 503 || status == -1) << status;
    server.Stop();  // again: nothing happens
  }
}

// A release ends the handlers waiting for the stop, and lets later waiters through at once, while the server
// goes on answering.
TEST(LoopbackServerTest, AReleaseEndsTheWaitingHandlersAndTheServerGoesOn) {
  ProbeServer server;
  ASSERT_TRUE(server.Start());
  auto answer = std::async(std::launch::async, [url = server.BaseUrl()] {
    httplib::Client client(url);
    client.set_read_timeout(std::chrono::seconds(60));
    auto res = client.Get("/stall");
    return res ? res->status : -1;
  });
  while (server.waiting_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  server.ReleaseWaiting();
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready)
      << "the handler still waits";
  // Only 503 will do here: the server keeps running, so the released handler's answer must reach
  // the client.
  EXPECT_EQ(answer.get(), 503);
  httplib::Client client(server.BaseUrl());
  auto limited = client.Get("/limited");
  ASSERT_TRUE(limited) << "the server stopped";
  EXPECT_EQ(limited->body, "stopped");
  auto hello = client.Get("/hello");
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->body, "hi");
}

}  // namespace
}  // namespace gm::tools
