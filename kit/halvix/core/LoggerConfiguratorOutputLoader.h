#pragma once
#include <cstdint>
#include <memory>

#include "kit/halvix/core/ILoggerOutputConfigLoader.h"
#include "kit/halvix/core/LoggerConfiguratorConfigNode.h"

namespace Halvix::FilteredLogger {

// Loads the logger's configuration node from the kit's configuration and reports its updates: when the
// configuration is replaced or patched the node is read again and LoggerOutputConfigChangedFrom(node, node)
// makes the logger rebuild its filter from it.
class LoggerConfiguratorOutputLoader : public ILoggerOutputConfigLoader {
 public:
  ~LoggerConfiguratorOutputLoader() override;

  bool AutogenerateCategories() const override;
  ConfigPtr Load() override;

  // The node shared by every loader of the process.
  static std::shared_ptr<LoggerConfiguratorConfigNode> Node();

 private:
  void OnConfigNodeUpdatedExternally();

  std::shared_ptr<LoggerConfiguratorConfigNode> listened_;
  uint64_t subscription_ = 0;
};

}  // namespace Halvix::FilteredLogger
