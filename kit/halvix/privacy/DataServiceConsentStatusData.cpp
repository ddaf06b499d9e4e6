/*
 * Keeps consent statuses as integers in the data service's default local container. Each public
 * call goes through Validated, which looks the service up afresh and gives null when the service
 * or its container key is missing. A caller waits for the container first, then reads and writes
 * its properties, and a save asks the service to store the whole container.
 */
#include "kit/halvix/privacy/DataServiceConsentStatusData.h"

#include <stdexcept>

#include "kit/halvix/core/Core.h"
#include "kit/halvix/core/Exceptions.h"
#include "kit/halvix/core/Log.h"
#include "kit/halvix/privacy/ConsentStatusDataUtility.h"
#include "kit/halvix/privacy/IDataService.h"

namespace Halvix::Privacy {

DataServiceConsentStatusData::DataServiceConsentStatusData() {
  if (!Core::GetService<Data::IDataService>())
    Exceptions::Throw(std::runtime_error(
        "DataServiceConsentStatusData requires Data module that is not installed. Either install Data module "
        "or change '$consentStatusDataTypeName' in '$ConsentConfigNode'."));
}

// The event handler captures this, so it must not outlive the object.
DataServiceConsentStatusData::~DataServiceConsentStatusData() {
  Unsubscribe();
}

std::shared_ptr<Data::IDataService> DataServiceConsentStatusData::Validated() const {
  auto data = Core::GetService<Data::IDataService>();
  if (!data) {
    Log::ErrorFormat("{0} not found. Make sure Data module is installed when using '{1}'.", "IDataService",
                     "DataServiceConsentStatusData");
    return nullptr;
  }
  if (data->DefaultLocalContainerKey().empty()) {
    Log::ErrorFormat("{0} requires '{1}' to be set. Setting/Getting status of consents will not work.",
                     "DataServiceConsentStatusData", "DefaultLocalContainerKey");
    return nullptr;
  }
  return data;
}

ConsentStatus DataServiceConsentStatusData::GetConsentStatus(ConsentType consentType) {
  auto data = Validated();
  if (!data) return ConsentStatus::Unknown;
  // The default 0 makes a type that was never stored read as Unknown; a stored 1 reads as Granted.
  auto property = data->GetProperty(ConsentStatusDataUtility::GetConsentStatusPrefKey(consentType), 0,
                                    data->DefaultLocalContainerKey());
  return property ? ConsentStatusFromInt(property->Value()) : ConsentStatus::Unknown;
}

void DataServiceConsentStatusData::SetConsentStatus(ConsentType consentType, ConsentStatus consentStatus) {
  auto data = Validated();
  if (!data) return;
  auto property = data->GetProperty(ConsentStatusDataUtility::GetConsentStatusPrefKey(consentType), 0,
                                    data->DefaultLocalContainerKey());
  if (property) property->SetValue(static_cast<int32_t>(consentStatus));
}

gm::Task<void> DataServiceConsentStatusData::WaitForInitialization() {
  auto data = Validated();
  if (!data) return gm::Task<void>::Completed();
  const std::string container = data->DefaultLocalContainerKey();
  // Checked before subscribing: for a container that is already initialized, a wait on the event
  // could last forever.
  if (data->IsContainerInitialized(container)) return gm::Task<void>::Completed();
  // A wait already pending is shared: a second source would strand the first caller.
  if (pending_) return pending_->GetTask();
  pending_.emplace();
  // Held weakly, so this storage does not keep the data service alive just to unsubscribe from it.
  subscribedTo_ = data;
  subscription_ = data->ContainerInitializationSucceeded.Subscribe([this, container](const std::string& key) {
    // The event carries the key of the container that is ready; other keys leave the wait pending.
    if (key != container || !pending_) return;
    // Moved to a local and cleared first, so code run by the completion finds no pending wait and
    // can start its own.
    auto done = std::move(*pending_);
    pending_.reset();
    Unsubscribe();
    done.SetResult();
  });
  return pending_->GetTask();
}

void DataServiceConsentStatusData::Unsubscribe() {
  if (auto data = subscribedTo_.lock()) data->ContainerInitializationSucceeded.Unsubscribe(subscription_);
  subscription_ = 0;
}

gm::Task<bool> DataServiceConsentStatusData::SaveConsentStatuses() {
  auto data = Validated();
  if (!data) return gm::Task<bool>::FromResult(false);
  gm::TaskCompletionSource<bool> done;
  // The callback has its own copy of the source, tied to the same task, so it needs nothing from
  // this object.
  data->Save(data->DefaultLocalContainerKey(),
             [done](const std::string&, bool success) mutable { done.SetResult(success); });
  return done.GetTask();
}

}  // namespace Halvix::Privacy
