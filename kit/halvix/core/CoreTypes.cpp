/*
 * Describes the kit's own classes to the type registry: name, bases and the fields that
 * configuration may fill. Core's PrepareServices works from these entries to find the concrete
 * classes registered as an IService, and ConfigNode::LoadFrom resets and fills the fields listed
 * for its class. Register therefore has to run before services are looked up or a node is loaded,
 * which is why Core calls it early in both Initialize and InitializeOnLoad.
 */
#include "kit/halvix/core/CoreTypes.h"

#include <mutex>

#include "kit/halvix/core/ApplicationMetadataConfigNode.h"
#include "kit/halvix/core/ApplicationMetadataService.h"
#include "kit/halvix/core/BuildFilterSettings.h"
#include "kit/halvix/core/BuildInfoConfigNode.h"
#include "kit/halvix/core/CategoryConfig.h"
#include "kit/halvix/core/CategoryGroup.h"
#include "kit/halvix/core/ConfigNode.h"
#include "kit/halvix/core/ConsoleOutput.h"
#include "kit/halvix/core/CoreService.h"
#include "kit/halvix/core/DiagnosticsConfig.h"
#include "kit/halvix/core/EngineConsoleOutput.h"
#include "kit/halvix/core/FrameHostService.h"
#include "kit/halvix/core/IFrameHostService.h"
#include "kit/halvix/core/ILoggerOutput.h"
#include "kit/halvix/core/ILoggerOutputConfig.h"
#include "kit/halvix/core/ILoggerOutputConfigLoader.h"
#include "kit/halvix/core/IService.h"
#include "kit/halvix/core/LoggerConfiguratorConfigNode.h"
#include "kit/halvix/core/LoggerConfiguratorOutputLoader.h"
#include "kit/halvix/core/ServicesConfig.h"
#include "kit/halvix/core/ServicesFacadeConfigNode.h"
#include "kit/halvix/core/TypeBuilder.h"

namespace Halvix {

// Both entry points of Core may call this, and a repeat call does nothing. A simultaneous caller
// waits until the list is complete; if a registration threw, the next call would run the whole
// list again.
void CoreTypes::Register() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace FilteredLogger;
    using Utility::FrameHostService;
    using Utility::IFrameHostService;

    // Interfaces, so messages can name them.
    TypeBuilder<IService>("Halvix.IService");
    // Marked abstract so that PrepareServices passes it by instead of trying to create a service
    // from the base class.
    TypeBuilder<CoreService>("Halvix.CoreService").Implements<IService>().Abstract();
    TypeBuilder<IFrameHostService>("Halvix.Utility.IFrameHostService");
    TypeBuilder<ILoggerOutput>("Halvix.FilteredLogger.ILoggerOutput");
    TypeBuilder<ILoggerOutputConfig>("Halvix.FilteredLogger.ILoggerOutputConfig");
    TypeBuilder<ILoggerOutputConfigLoader>("Halvix.FilteredLogger.ILoggerOutputConfigLoader");

    // Registered as an ILoggerOutput and not as an IService, so PrepareServices neither creates
    // nor starts it.
    TypeBuilder<EngineConsoleOutput>("Halvix.FilteredLogger.EngineConsoleOutput").Implements<ILoggerOutput>();
    TypeBuilder<ConsoleOutput>("Halvix.FilteredLogger.ConsoleOutput").Implements<ILoggerOutput>();

    TypeBuilder<CategoryConfig>("Halvix.FilteredLogger.CategoryConfig")
        .Field("category", &CategoryConfig::category)
        .Field("logTypeFilter", &CategoryConfig::logTypeFilter)
        .Field("minimumPriority", &CategoryConfig::minimumPriority)
        .Field("readOnlyCategory", &CategoryConfig::readOnlyCategory);
    TypeBuilder<BuildFilterSettings>("Halvix.FilteredLogger.BuildFilterSettings")
        .Field("outputType", &BuildFilterSettings::outputType)
        .Field("typeFilter", &BuildFilterSettings::typeFilter)
        .Field("autogenerateCategories", &BuildFilterSettings::autogenerateCategories);
    TypeBuilder<CategoryGroup>("Halvix.FilteredLogger.CategoryGroup")
        .Field("name", &CategoryGroup::name)
        .Field("categories", &CategoryGroup::categories)
        .Field("disableNameChanges", &CategoryGroup::disableNameChanges)
        .Field("disableCategoriesChanges", &CategoryGroup::disableCategoriesChanges);
    // Two roles in one class: it is loaded from the configuration as a ConfigNode, and it is also
    // registered under ILoggerOutputConfig. A member added to the class needs a Field line here
    // too, or the default pass of a load will not reset it.
    TypeBuilder<LoggerConfiguratorConfigNode>("Halvix.FilteredLogger.LoggerConfiguratorConfigNode")
        .Implements<ConfigNode, ILoggerOutputConfig>()
        .Field("releaseBuildFilterSettings", &LoggerConfiguratorConfigNode::releaseBuildFilterSettings)
        .Field("devBuildFilterSettings", &LoggerConfiguratorConfigNode::devBuildFilterSettings)
        .Field("editorFilterSettings", &LoggerConfiguratorConfigNode::editorFilterSettings)
        .Field("predefinedCategories", &LoggerConfiguratorConfigNode::predefinedCategories)
        .Field("customCategories", &LoggerConfiguratorConfigNode::customCategories)
        .Field("groupedCategories", &LoggerConfiguratorConfigNode::groupedCategories);
    TypeBuilder<LoggerConfiguratorOutputLoader>("Halvix.FilteredLogger.LoggerConfiguratorOutputLoader")
        .Implements<ILoggerOutputConfigLoader>();

    TypeBuilder<ServicesConfig>("Halvix.ServicesConfig")
        .Field("assetsServiceType", &ServicesConfig::assetsServiceType)
        .Field("advertsServiceType", &ServicesConfig::advertsServiceType)
        .Field("audioServiceType", &ServicesConfig::audioServiceType)
        .Field("dataServiceType", &ServicesConfig::dataServiceType)
        .Field("localizationServiceType", &ServicesConfig::localizationServiceType)
        .Field("loggerConfiguratorServiceType", &ServicesConfig::loggerConfiguratorServiceType)
        .Field("pluginsServiceType", &ServicesConfig::pluginsServiceType)
        .Field("stateServiceType", &ServicesConfig::stateServiceType)
        .Field("storeServiceType", &ServicesConfig::storeServiceType)
        .Field("dateTimeServiceType", &ServicesConfig::dateTimeServiceType);
    // Core reads this node in two places: InitializeOnLoad checks initializeCoreAutomatically, and
    // Initialize takes the handler type name and the list of ignored failures. The field names are
    // strings separate from the members, so renaming a member does not by itself change the
    // registered name.
    TypeBuilder<ServicesFacadeConfigNode>("Halvix.ServicesFacadeConfigNode")
        .Implements<ConfigNode>()
        .Field("initializeCoreAutomatically", &ServicesFacadeConfigNode::initializeCoreAutomatically)
        .Field("remoteConfigHandlerTypeName", &ServicesFacadeConfigNode::remoteConfigHandlerTypeName)
        .Field("waitForRemoteConfig", &ServicesFacadeConfigNode::waitForRemoteConfig)
        .Field("servicesConfig", &ServicesFacadeConfigNode::servicesConfig)
        .Field("ignoredInitializationFailureTypes",
               &ServicesFacadeConfigNode::ignoredInitializationFailureTypes);
    TypeBuilder<DiagnosticsConfig>("Halvix.DiagnosticsConfig")
        .Implements<ConfigNode>()
        .Field("throwExceptions", &DiagnosticsConfig::throwExceptions);

    // Listing IService makes PrepareServices create this class and put it in the start order.
    // Listing IFrameHostService lets it satisfy another service that requires that interface;
    // there must be exactly one such implementer, as none is logged as missing and two as
    // redundant.
    TypeBuilder<FrameHostService>("Halvix.Utility.FrameHostService")
        .Implements<IService, CoreService, IFrameHostService>();

    using namespace Metadata;
    TypeBuilder<IApplicationMetadataService>("Halvix.Metadata.IApplicationMetadataService");
    TypeBuilder<LocalizedPrivacyPolicyUrls>("Halvix.Metadata.LocalizedPrivacyPolicyUrls")
        .Field("isoLanguageCode", &LocalizedPrivacyPolicyUrls::isoLanguageCode)
        .Field("privacyPolicyUrl", &LocalizedPrivacyPolicyUrls::privacyPolicyUrl)
        .Field("termsOfServiceUrl", &LocalizedPrivacyPolicyUrls::termsOfServiceUrl);
    // LoadFrom finds this entry by the node's dynamic type; without it the node would log a
    // warning and keep whatever values it had.
    TypeBuilder<ApplicationMetadataConfigNode>("Halvix.Metadata.ApplicationMetadataConfigNode")
        .Implements<ConfigNode>()
        .Field("companyIndex", &ApplicationMetadataConfigNode::companyIndex)
        .Field("termsOfServiceUrl", &ApplicationMetadataConfigNode::termsOfServiceUrl)
        .Field("privacyPolicyUrl", &ApplicationMetadataConfigNode::privacyPolicyUrl)
        .Field("localizedUrls", &ApplicationMetadataConfigNode::localizedUrls)
        .Field("advertisingAttributionReportEndpoint",
               &ApplicationMetadataConfigNode::advertisingAttributionReportEndpoint)
        .Field("appStoreId", &ApplicationMetadataConfigNode::appStoreId);
    // Discovered as a service in the same way as FrameHostService; another service can depend on
    // it through IApplicationMetadataService, by requiring that type or by naming it in
    // StartAfter.
    TypeBuilder<ApplicationMetadataService>("Halvix.Metadata.ApplicationMetadataService")
        .Implements<IService, CoreService, IApplicationMetadataService>();
    // On a reload, a listed field that the document no longer has goes back to the value a newly
    // created BuildInfoConfigNode holds.
    TypeBuilder<BuildInfoConfigNode>("Halvix.BuildInfoConfigNode")
        .Implements<ConfigNode>()
        .Field("infoString", &BuildInfoConfigNode::infoString)
        .Field("version", &BuildInfoConfigNode::version)
        .Field("build", &BuildInfoConfigNode::build)
        .Field("dateTimeText", &BuildInfoConfigNode::dateTimeText);
  });
}

}  // namespace Halvix
