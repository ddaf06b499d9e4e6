/*
 * Supplies the logger with the severity filter, category rules and output class held in a
 * configuration node, choosing the settings by build kind.
 */
#include "kit/halvix/core/LoggerConfiguratorConfigNode.h"

#include "kit/halvix/core/Application.h"
#include "kit/halvix/core/TypeRegistry.h"

namespace Halvix::FilteredLogger {

LoggerConfiguratorConfigNode::LoggerConfiguratorConfigNode() {
  // Release builds start with warnings and errors only; the development settings keep their own
  // defaults.
  releaseBuildFilterSettings.typeFilter = Severity::Warning | Severity::Error;
  predefinedCategories.name = "Predefined Categories";
  predefinedCategories.disableNameChanges = true;
  predefinedCategories.disableCategoriesChanges = true;
}

const BuildFilterSettings& LoggerConfiguratorConfigNode::ActiveSettings() const {
  return Application::IsDevelopmentBuild ? devBuildFilterSettings : releaseBuildFilterSettings;
}

std::optional<std::vector<CategoryConfig>> LoggerConfiguratorConfigNode::Categories() const {
  // Built once and kept until OnLoaded clears it, so edits to the lists in between go unseen.
  // Logger keeps the first of equal categories, hence predefined rules win.
  if (!allCategories_) {
    std::vector<CategoryConfig> all = predefinedCategories.categories;
    all.insert(all.end(), customCategories.begin(), customCategories.end());
    for (const CategoryGroup& g : groupedCategories)
      all.insert(all.end(), g.categories.begin(), g.categories.end());
    allCategories_ = std::move(all);
  }
  return allCategories_;
}

std::string LoggerConfiguratorConfigNode::OutputProviderType() const {
  const std::string& name = ActiveSettings().outputType;
  const TypeInfo* type = TypeRegistry::Find(name);
  // An unregistered name is passed on unchanged.
  return type ? type->FullName() : name;
}

}  // namespace Halvix::FilteredLogger
