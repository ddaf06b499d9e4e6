/*
 * Connects configuration loaders to a Logger: it subscribes to each loader, adds what it loads,
 * and swaps configurations when a loader reports a change.
 */
#include "kit/halvix/core/LoggerOutputInitializer.h"

#include "kit/halvix/core/Logger.h"
#include "kit/halvix/core/TypeRegistry.h"

namespace Halvix::FilteredLogger {

LoggerOutputInitializer::LoggerOutputInitializer(Logger& logger, LoaderList loaders)
    : logger_(logger), loaders_(std::move(loaders)) {
  // Later loops call through each pointer unchecked by design, so nulls are removed here, before
  // subscriptions are matched to loaders by index.
  std::erase(loaders_, nullptr);
}

LoggerOutputInitializer::~LoggerOutputInitializer() {
  // Both bounds matter: subscriptions_ stays empty if loading never ran.
  for (size_t i = 0; i < subscriptions_.size() && i < loaders_.size(); ++i)
    loaders_[i]->LoggerOutputConfigChangedFrom.Unsubscribe(subscriptions_[i]);
}

LoggerOutputInitializer::LoaderList LoggerOutputInitializer::DiscoverLoaders() {
  LoaderList out;
  for (const TypeInfo* type : TypeRegistry::InheritingTypes(typeid(ILoggerOutputConfigLoader))) {
    if (type->IsAbstract()) continue;
    if (auto loader = type->CreateAs<ILoggerOutputConfigLoader>()) out.push_back(std::move(loader));
  }
  return out;
}

void LoggerOutputInitializer::LoadOutputsConfigs() {
  if (loaders_.empty()) {
    logger_.SetAutogenerateCategories(true);
    return;
  }
  bool autogenerate = false;
  for (auto& loader : loaders_) {
    // Subscribing comes before Load, so a change raised during loading is already handled.
    subscriptions_.push_back(loader->LoggerOutputConfigChangedFrom.Subscribe(
        [this](ILoggerOutputConfigLoader::ConfigPtr next, ILoggerOutputConfigLoader::ConfigPtr old) {
          OnConfigChanged(std::move(next), std::move(old));
        }));
    if (auto config = loader->Load()) {
      logger_.AddConfig(config);
      // Asked after Load, since a loader may answer from the node it has just loaded. One loader
      // wanting categories is enough.
      autogenerate = autogenerate || loader->AutogenerateCategories();
    }
  }
  logger_.SetAutogenerateCategories(autogenerate);
}

void LoggerOutputInitializer::OnConfigChanged(ILoggerOutputConfigLoader::ConfigPtr newConfig,
                                              ILoggerOutputConfigLoader::ConfigPtr oldConfig) {
  // Removal must come first: when both pointers are the same node, AddConfig would reject it as
  // already loaded and the record would not be rebuilt.
  if (oldConfig) logger_.RemoveConfig(oldConfig);
  if (newConfig) logger_.AddConfig(newConfig);
  bool autogenerate = false;
  for (auto& loader : loaders_) autogenerate = autogenerate || loader->AutogenerateCategories();
  logger_.SetAutogenerateCategories(autogenerate);
}

}  // namespace Halvix::FilteredLogger
