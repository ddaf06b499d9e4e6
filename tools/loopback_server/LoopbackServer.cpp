/*
 * Runs an HTTP server on its own thread and gives handlers a stop signal to wait on. Start binds
 * before it launches the thread, so port_ is known by the time it returns. Stop wakes the waiting
 * handlers first and joins last, because the thread ends only when its handlers have. Nothing sets
 * stopping_ back, so waits after a release return at once.
 */
#include "tools/loopback_server/LoopbackServer.h"

#include <httplib.h>

#include <atomic>

namespace gm::tools {

LoopbackServer::LoopbackServer(int threads) : server_(std::make_unique<httplib::Server>()) {
  server_->set_keep_alive_max_count(1);
  if (threads > 0)
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
}

LoopbackServer::~LoopbackServer() {
  // The derived part is already destroyed here, so this reaches only the base's empty OnStop.
  Stop();
}

bool LoopbackServer::Start(int port) {
  if (thread_.joinable()) return false;
  port_ = port == 0 ? server_->bind_to_any_port("127.0.0.1")
                    : (server_->bind_to_port("127.0.0.1", port) ? port : -1);
  if (port_ <= 0) return false;
  auto ended = std::make_shared<std::atomic<bool>>(false);
  thread_ = std::thread([this, ended] {
    server_->listen_after_bind();
    *ended = true;
  });
  // stop() is ignored until the accept loop runs, so an early Stop could otherwise hang.
  while (!server_->is_running() && !*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return !*ended;
}

void LoopbackServer::Stop() {
  ReleaseWaiting();
  OnStop();
  if (thread_.joinable()) {
    server_->stop();
    thread_.join();
  }
}

std::string LoopbackServer::BaseUrl() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

void LoopbackServer::ReleaseWaiting() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so a waiter cannot miss the notify between its check and its sleep.
    stopping_ = true;
  }
  stopChanged_.notify_all();
}

void LoopbackServer::WaitForStop() {
  std::unique_lock lock(mutex_);
  stopChanged_.wait(lock, [this] { return stopping_; });
}

bool LoopbackServer::WaitForStop(std::chrono::duration<double> limit) {
  std::unique_lock lock(mutex_);
  return stopChanged_.wait_for(lock, limit, [this] { return stopping_; });
}

}  // namespace gm::tools
