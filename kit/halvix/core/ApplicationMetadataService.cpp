/*
 * Resolves the store identifier and the two legal addresses. OnInitialize fetches the identifier
 * and the node and has to run before the getters; until then node_ is null and the addresses are
 * empty. Each getter passes node_ and the current language to its static counterpart, which tells
 * Lookup which field to read and which default to use.
 */
#include "kit/halvix/core/ApplicationMetadataService.h"

#include "kit/halvix/core/Config.h"
#include "kit/halvix/core/JsonTraits.h"
#include "kit/halvix/core/SystemLocaleProvider.h"
#include "platform/android/AppPackage.h"

namespace Halvix::Metadata {

namespace {
using Field = std::string LocalizedPrivacyPolicyUrls::*;

std::string Lookup(const ApplicationMetadataConfigNode* node, const std::string& language, Field field,
                   const std::string& fallback) {
  if (!node) return {};
  for (const auto& entry : node->localizedUrls) {
    if (!detail::EqualsIgnoreCase(entry.isoLanguageCode, language)) continue;
    const std::string& url = entry.*field;
    // The first entry for the language decides: if its address is empty the default is used, and a
    // second entry for that language is not read.
    return url.empty() ? fallback : url;
  }
  return fallback;
}
}  // namespace

bool ApplicationMetadataService::OnInitialize() {
  identifier_ = gm::android::AppPackage::Identifier();
  node_ = Config::GetConfigNode<ApplicationMetadataConfigNode>();
  // The getters take the culture from this provider, so it has to be initialized before they run.
  if (!SystemLocaleProvider::IsInitialized()) SystemLocaleProvider::Initialize();
  return true;
}

std::string ApplicationMetadataService::PrivacyPolicyUrlFor(const ApplicationMetadataConfigNode* node,
                                                            const std::string& language) {
  // The null test comes first because the default is read through node while the arguments are
  // formed.
  return node ? Lookup(node, language, &LocalizedPrivacyPolicyUrls::privacyPolicyUrl, node->privacyPolicyUrl)
              : std::string();
}

std::string ApplicationMetadataService::TermsOfServiceUrlFor(const ApplicationMetadataConfigNode* node,
                                                             const std::string& language) {
  return node
             ? Lookup(node, language, &LocalizedPrivacyPolicyUrls::termsOfServiceUrl, node->termsOfServiceUrl)
             : std::string();
}

std::string ApplicationMetadataService::GetPrivacyPolicyUrl() const {
  return PrivacyPolicyUrlFor(node_.get(), SystemLocaleProvider::Culture().TwoLetterISOLanguageName());
}

std::string ApplicationMetadataService::GetTermsOfServiceUrl() const {
  return TermsOfServiceUrlFor(node_.get(), SystemLocaleProvider::Culture().TwoLetterISOLanguageName());
}

}  // namespace Halvix::Metadata
