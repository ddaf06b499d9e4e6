#pragma once
#include <string>

namespace Halvix {

// Class names of the kit's services by role (under "servicesFacade/servicesConfig").
struct ServicesConfig {
  std::string assetsServiceType;
  std::string advertsServiceType;
  std::string audioServiceType;
  std::string dataServiceType;
  std::string localizationServiceType;
  std::string loggerConfiguratorServiceType;
  std::string pluginsServiceType;
  std::string stateServiceType;
  std::string storeServiceType;
  std::string dateTimeServiceType;
};

}  // namespace Halvix
