#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "kit/halvix/core/ILoggerOutputConfigLoader.h"

namespace Halvix::FilteredLogger {

class Logger;

// Finds the configuration loaders, adds what they load to the logger and follows their updates.
class LoggerOutputInitializer {
 public:
  using LoaderList = std::vector<std::shared_ptr<ILoggerOutputConfigLoader>>;

  LoggerOutputInitializer(Logger& logger, LoaderList loaders);
  ~LoggerOutputInitializer();

  // Every concrete class registered as implementing ILoggerOutputConfigLoader, one instance each.
  static LoaderList DiscoverLoaders();

  void LoadOutputsConfigs();
  const LoaderList& Loaders() const { return loaders_; }

 private:
  void OnConfigChanged(ILoggerOutputConfigLoader::ConfigPtr newConfig,
                       ILoggerOutputConfigLoader::ConfigPtr oldConfig);

  Logger& logger_;
  LoaderList loaders_;
  std::vector<uint64_t> subscriptions_;
};

}  // namespace Halvix::FilteredLogger
