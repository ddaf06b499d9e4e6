/*
 * Fetches the logger's node from Config, shares it process-wide under nodeMutex, and announces
 * external updates of it to whoever subscribed to the loader.
 */
#include "kit/halvix/core/LoggerConfiguratorOutputLoader.h"

#include <mutex>

#include "kit/halvix/core/Config.h"

namespace Halvix::FilteredLogger {

namespace {
std::mutex nodeMutex;
std::shared_ptr<LoggerConfiguratorConfigNode>& SharedNode() {
  // Allocated and never deleted, so it stays usable during static destruction.
  static auto* node = new std::shared_ptr<LoggerConfiguratorConfigNode>();
  return *node;
}
}  // namespace

LoggerConfiguratorOutputLoader::~LoggerConfiguratorOutputLoader() {
  // The subscribed lambda captures this, so it must not outlive the loader.
  if (listened_) listened_->UpdatedExternally.Unsubscribe(subscription_);
}

std::shared_ptr<LoggerConfiguratorConfigNode> LoggerConfiguratorOutputLoader::Node() {
  std::lock_guard lock(nodeMutex);
  return SharedNode();
}

bool LoggerConfiguratorOutputLoader::AutogenerateCategories() const {
  auto node = Node();
  // False until some loader has run Load.
  return node && node->ActiveSettings().autogenerateCategories;
}

ILoggerOutputConfigLoader::ConfigPtr LoggerConfiguratorOutputLoader::Load() {
  // Drops the earlier subscription, so repeated loads do not report one update several times.
  if (listened_) listened_->UpdatedExternally.Unsubscribe(subscription_);
  auto node = Config::GetConfigNode<LoggerConfiguratorConfigNode>();
  {
    std::lock_guard lock(nodeMutex);
    SharedNode() = node;
  }
  listened_ = node;
  subscription_ = node->UpdatedExternally.Subscribe([this] { OnConfigNodeUpdatedExternally(); });
  return node;
}

void LoggerConfiguratorOutputLoader::OnConfigNodeUpdatedExternally() {
  // The local copy keeps the node alive if a handler calls Load again.
  auto node = listened_;
  LoggerOutputConfigChangedFrom.Raise(node, node);
}

}  // namespace Halvix::FilteredLogger
