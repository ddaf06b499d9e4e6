#pragma once
#include <optional>
#include <string>
#include <vector>

#include "kit/halvix/core/BuildFilterSettings.h"
#include "kit/halvix/core/CategoryGroup.h"
#include "kit/halvix/core/ConfigNode.h"
#include "kit/halvix/core/ILoggerOutputConfig.h"

namespace Halvix::FilteredLogger {

// The logger's configuration node (key "logger"): per-build output settings and category rules. Once
// loaded it replaces the built-in output.
class LoggerConfiguratorConfigNode : public ConfigNode, public ILoggerOutputConfig {
 public:
  static constexpr const char* NodeKey = "logger";
  static constexpr const char* DefaultNodeFileName = "Logger Config Node";

  LoggerConfiguratorConfigNode();

  BuildFilterSettings releaseBuildFilterSettings;
  BuildFilterSettings devBuildFilterSettings;
  BuildFilterSettings editorFilterSettings;
  CategoryGroup predefinedCategories;
  std::vector<CategoryConfig> customCategories;
  std::vector<CategoryGroup> groupedCategories;

  std::string Key() const override { return NodeKey; }

  // The settings of the running build (a shipped build: the release settings).
  const BuildFilterSettings& ActiveSettings() const;

  // Predefined rules, then the custom ones, then each group's in order.
  std::optional<std::vector<CategoryConfig>> Categories() const override;
  Severity TypeFilter() const override { return ActiveSettings().typeFilter; }
  // The registered full name of the output class, also found under a former name.
  std::string OutputProviderType() const override;
  bool DisableBuiltInOutput() const override { return true; }

 protected:
  void OnLoaded() override { allCategories_.reset(); }

 private:
  mutable std::optional<std::vector<CategoryConfig>> allCategories_;
};

}  // namespace Halvix::FilteredLogger
