/*
 * Describes this module's types to the registry under dotted names, by which configuration can
 * refer to them. Register runs its list once: the core types first, then the interfaces, the
 * configuration types with their fields, and last the concrete classes with the interfaces they
 * implement. A new view or storage has to be added here together with its interface before
 * configuration can name it.
 */
#include "kit/halvix/privacy/PrivacyTypes.h"

#include <mutex>

#include "kit/halvix/core/CoreTypes.h"
#include "kit/halvix/core/IService.h"
#include "kit/halvix/core/TypeBuilder.h"
#include "kit/halvix/privacy/AdvertisingIdentifierConsentView.h"
#include "kit/halvix/privacy/ConsentConfigNode.h"
#include "kit/halvix/privacy/ConsentService.h"
#include "kit/halvix/privacy/DataServiceConsentStatusData.h"
#include "kit/halvix/privacy/IAdvertisingIdService.h"
#include "kit/halvix/privacy/IDataService.h"
#include "kit/halvix/privacy/PreferencesConsentStatusData.h"
#include "kit/halvix/privacy/PrivacyPolicyView.h"
#include "kit/halvix/privacy/PrivacyPolicyViewConfigNode.h"

namespace Halvix::Privacy {

void PrivacyTypes::Register() {
  // With call_once a concurrent second call waits for the first registration to finish, and later
  // calls do nothing.
  static std::once_flag once;
  std::call_once(once, [] {
    // ConfigNode, IService and CoreService, named below, belong to the kit core, so its types are
    // registered first.
    CoreTypes::Register();
    TypeBuilder<IConsentService>("Halvix.Privacy.IConsentService");
    TypeBuilder<IConsentView>("Halvix.Privacy.IConsentView");
    TypeBuilder<IConsentStatusData>("Halvix.Privacy.IConsentStatusData");
    TypeBuilder<AdvertisingId::IAdvertisingIdService>("Halvix.AdvertisingId.IAdvertisingIdService");
    // Registered as an interface alone; no class that implements it is registered here.
    TypeBuilder<Data::IDataService>("Halvix.Data.IDataService");

    // Each string ties a configuration name to a member; renaming the member alone does not change
    // that name.
    TypeBuilder<ConsentTypeViewConfiguration>("Halvix.Privacy.ConsentTypeViewConfiguration")
        .Field("consentType", &ConsentTypeViewConfiguration::consentType)
        .Field("consentViewTypeName", &ConsentTypeViewConfiguration::consentViewTypeName)
        .Field("askForConsentAutomatically", &ConsentTypeViewConfiguration::askForConsentAutomatically);
    // Its type-name fields hold registered names, such as
    // Halvix.Privacy.PreferencesConsentStatusData for the status storage.
    TypeBuilder<ConsentConfigNode>("Halvix.Privacy.ConsentConfigNode")
        .Implements<ConfigNode>()
        .Field("consentTypeViewConfigurations", &ConsentConfigNode::consentTypeViewConfigurations)
        .Field("consentManagementViewTypeName", &ConsentConfigNode::consentManagementViewTypeName)
        .Field("consentStatusDataTypeName", &ConsentConfigNode::consentStatusDataTypeName);
    using P = PrivacyPolicyViewConfigNode;
    // A member left out of this list would keep its default whatever the configuration says.
    TypeBuilder<P>("Halvix.Privacy.PrivacyPolicyViewConfigNode")
        .Implements<ConfigNode>()
        .Field("pauseWhenDisplayingPopup", &P::pauseWhenDisplayingPopup)
        .Field("useLocalizationModule", &P::useLocalizationModule)
        .Field("popupTitleKey", &P::popupTitleKey)
        .Field("popupContentKey", &P::popupContentKey)
        .Field("privacyPolicyButtonLabelKey", &P::privacyPolicyButtonLabelKey)
        .Field("termsOfServiceButtonLabelKey", &P::termsOfServiceButtonLabelKey)
        .Field("acknowledgeButtonLabelKey", &P::acknowledgeButtonLabelKey)
        .Field("cancelMessageKey", &P::cancelMessageKey)
        .Field("popupTitleText", &P::popupTitleText)
        .Field("popupContentText", &P::popupContentText)
        .Field("privacyPolicyButtonLabelText", &P::privacyPolicyButtonLabelText)
        .Field("termsOfServiceButtonLabelText", &P::termsOfServiceButtonLabelText)
        .Field("acknowledgeButtonLabelText", &P::acknowledgeButtonLabelText)
        .Field("cancelMessageText", &P::cancelMessageText)
        .Field("termsOfServiceUrl", &P::termsOfServiceUrl)
        .Field("privacyPolicyUrl", &P::privacyPolicyUrl)
        .Field("localizedUrls", &P::localizedUrls)
        .Field("companyIndex", &P::companyIndex);

    // Two storages stand behind one interface: this one needs only the preference store, the next
    // one needs a data service.
    TypeBuilder<PreferencesConsentStatusData>("Halvix.Privacy.PreferencesConsentStatusData")
        .Implements<IConsentStatusData>();
    TypeBuilder<DataServiceConsentStatusData>("Halvix.Privacy.DataServiceConsentStatusData")
        .Implements<IConsentStatusData>();
    // ConsentViewInfo creates views as IConsentView and gets null for a class that is not one, so
    // this link is required.
    TypeBuilder<PrivacyPolicyView>("Halvix.Privacy.PrivacyPolicyView").Implements<IConsentView>();
    TypeBuilder<AdvertisingIdentifierConsentView>("Halvix.Privacy.AdvertisingIdentifierConsentView")
        .Implements<IConsentView>();
    TypeBuilder<ConsentService>("Halvix.Privacy.ConsentService")
        .Implements<IService, CoreService, IConsentService>();
  });
}

}  // namespace Halvix::Privacy
