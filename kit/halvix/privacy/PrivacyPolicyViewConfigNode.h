/*
 * Carries the settings of the privacy dialog, with defaults for its behaviour and wording. The
 * wording comes in two parallel sets, localization keys and plain strings, and the view uses one
 * whole set at a time. PrivacyTypes registers the fields by name, so a new field needs a line
 * there too.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kit/halvix/core/ConfigNode.h"
#include "kit/halvix/core/LocalizedPrivacyPolicyUrls.h"

namespace Halvix::Privacy {

// The privacy dialog's texts and behaviour (key "core.default_pp_screen").
class PrivacyPolicyViewConfigNode : public ConfigNode {
 public:
  static constexpr const char* NodeKey = "core.default_pp_screen";

  bool pauseWhenDisplayingPopup = true;
  // Chooses the key fields below; when false, or when there is no localization service, the text
  // fields are used.
  bool useLocalizationModule = true;
  std::string popupTitleKey = "pp_popup_title";
  std::string popupContentKey = "pp_popup_contents_both";
  std::string privacyPolicyButtonLabelKey = "pp_privacy_policy_button_label";
  std::string termsOfServiceButtonLabelKey = "pp_tos_button_label";
  std::string acknowledgeButtonLabelKey = "pp_ack_button_label";
  std::string cancelMessageKey = "pp_cancel_label";
  std::string popupTitleText = "Important Notice";
  std::string popupContentText = "I confirm I have read and accept the Privacy Policy and Terms of Service.";
  std::string privacyPolicyButtonLabelText = "Privacy Policy";
  std::string termsOfServiceButtonLabelText = "Terms of Service";
  std::string acknowledgeButtonLabelText = "Accept & Continue";
  std::string cancelMessageText = "You need to accept the privacy policy first.";
  // Not read by the view: the addresses come from the application metadata service.
  std::string termsOfServiceUrl;
  std::string privacyPolicyUrl;
  std::vector<Metadata::LocalizedPrivacyPolicyUrls> localizedUrls;
  int32_t companyIndex = 0;

  std::string Key() const override { return NodeKey; }
};

}  // namespace Halvix::Privacy
