/*
 * Pins down small pieces of application data: which policy address is chosen for a language, the
 * one-time replacement of an earlier attribution endpoint, the culture and region taken from a
 * device locale, and the build text with its date parsing. The address and locale tests walk
 * tables of inputs and expected answers. The locale test makes a new gm::Engine per row, since it
 * expects an empty culture before it writes the locale into NativeSettings and calls Initialize.
 * The other tests work on config nodes they create themselves and need no engine.
 */
#include <gtest/gtest.h>

#include "kit/halvix/core/ApplicationMetadataService.h"
#include "kit/halvix/core/BuildInfoConfigNode.h"
#include "kit/halvix/core/SystemLocaleProvider.h"
#include "platform/android/NativeSettings.h"
#include "platform/core/Engine.h"

namespace Halvix::Metadata {
namespace {

// The two German entries differ in case and in content, so a result shows which one the lookup
// picked. The node's own addresses are the fallback.
void Fill(ApplicationMetadataConfigNode& n) {
  n.privacyPolicyUrl = "https://pp";
  n.termsOfServiceUrl = "https://tos";
  n.localizedUrls = {{"en", "https://pp/en", "https://tos/en"},
                     {"DE", "https://pp/de", ""},  // stored in upper case; no terms of its own
                     {"de", "https://pp/de2", "https://tos/de2"}};
}

TEST(ApplicationMetadata, AddressesFollowTheDeviceLanguage) {
  ApplicationMetadataConfigNode node;
  Fill(node);
  struct Case {
    const char* language;
    const char* privacy;
    const char* terms;
  };
  const std::vector<Case> cases = {{"fr", "https://pp", "https://tos"},
                                   {"en", "https://pp/en", "https://tos/en"},
                                   // The first entry of the language counts; its empty address falls back.
                                   {"de", "https://pp/de", "https://tos"},
                                   {"iv", "https://pp", "https://tos"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ApplicationMetadataService::PrivacyPolicyUrlFor(&node, c.language), c.privacy) << c.language;
    EXPECT_EQ(ApplicationMetadataService::TermsOfServiceUrlFor(&node, c.language), c.terms) << c.language;
  }
  // Without a list of localized addresses, the lookup must still reach the node's own address.
  ApplicationMetadataConfigNode plain;
  plain.privacyPolicyUrl = "https://pp";
  EXPECT_EQ(ApplicationMetadataService::PrivacyPolicyUrlFor(&plain, "de"), "https://pp");
  // No node: empty answers, never a crash.
  EXPECT_EQ(ApplicationMetadataService::PrivacyPolicyUrlFor(nullptr, "en"), "");
  EXPECT_EQ(ApplicationMetadataService::TermsOfServiceUrlFor(nullptr, "en"), "");
}

TEST(ApplicationMetadata, TheEarlierAttributionEndpointIsUpgradedOnce) {
  ApplicationMetadataConfigNode n;
  n.advertisingAttributionReportEndpoint = ApplicationMetadataConfigNode::EarlierAttributionEndpoint;
  EXPECT_TRUE(n.UpgradeVersion());
  EXPECT_EQ(n.advertisingAttributionReportEndpoint,
            ApplicationMetadataConfigNode::DefaultAttributionEndpoint);
  // The return value tells whether the node changed, so a second upgrade has to answer false.
  EXPECT_FALSE(n.UpgradeVersion());
  // An address that is not the earlier endpoint was set on purpose and must survive the upgrade.
  n.advertisingAttributionReportEndpoint = "https://custom";
  EXPECT_FALSE(n.UpgradeVersion());
  EXPECT_EQ(n.advertisingAttributionReportEndpoint, "https://custom");
}

TEST(SystemLocale, CultureAndRegionFromTheDeviceLocale) {
  struct Case {
    const char* locale;
    const char* culture;
    const char* language;
    const char* region;
  };
  // The runtime's own culture is the invariant one, its region "IV".
  const std::vector<Case> cases = {{"de-DE", "de-DE", "de", "DE"}, {"fr_FR.UTF-8", "fr-FR", "fr", "FR"},
                                   {"pt", "pt", "pt", "IV"},       {"es_419", "es", "es", "IV"},
                                   {"zh_TW", "zh-TW", "zh", "TW"}, {"uz-UZ", "uz-UZ", "uz", "UZ"},
                                   {"C", "", "iv", "IV"},          {"x", "", "iv", "IV"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    // The fresh engine clears the culture left by the previous row; the next check depends on it.
    gm::Engine engine;
    EXPECT_EQ(SystemLocaleProvider::Culture().Name, "");
    gm::android::NativeSettings::Current().locale = c.locale;
    // The locale has to be in place before this call, which turns it into the culture and region.
    SystemLocaleProvider::Initialize();
    EXPECT_EQ(SystemLocaleProvider::Culture().Name, c.culture);
    EXPECT_EQ(SystemLocaleProvider::Culture().TwoLetterISOLanguageName(), c.language);
    EXPECT_EQ(SystemLocaleProvider::Region().TwoLetterISORegionName, c.region);
  }
}

TEST(BuildInformation, InfoTextAndDatesThatMayNotParse) {
  BuildInfoConfigNode node;
  // The short date goes into infoString, while the last argument, with its time of day, is what
  // DateTime parses.
  node.UpdateBuildInfo("Gearmend", "1.1.10", 57, "2021-05-03", "2021-05-03 10:20:30");
  EXPECT_EQ(node.infoString, "Gearmend (1.1.10 build:57 (2021-05-03))");
  EXPECT_EQ(node.version, "1.1.10");
  EXPECT_EQ(node.build, 57);
  using namespace std::chrono;
  ASSERT_TRUE(node.DateTime());
  EXPECT_EQ(*node.DateTime(), sys_days(year(2021) / 5 / 3) + hours(10) + minutes(20) + seconds(30));
  // Some of these are well formed but impossible: month 13, 30 February, and hours, minutes or
  // seconds one step past their range, such as 24:00:00. The others break the layout by order,
  // missing zero padding or a wrong separator.
  for (const char* bad :
       {"", "N/A", "2021-13-01", "2021-02-30", "2021-05-03 25:00:00", "2021-05-03 24:00:00",
        "2021-05-03 10:60:00", "2021-05-03 10:20:60", "03.05.2021", "2021-5-3", "2021-05-03x10:20:30"}) {
    node.dateTimeText = bad;
    EXPECT_FALSE(node.DateTime()) << bad;
  }
  // A leap day is valid in 2024, and a date without a time is accepted.
  node.dateTimeText = "2024-02-29";
  EXPECT_TRUE(node.DateTime());
  node.dateTimeText = "2021-05-03T23:59:59";
  ASSERT_TRUE(node.DateTime());
  EXPECT_EQ(*node.DateTime(), sys_days(year(2021) / 5 / 3) + hours(23) + minutes(59) + seconds(59));
  // What the build wrote: this build's version and a date that parses.
  BuildInfoConfigNode built;
  // The version and build number change between builds, so the test compares against BuildInfoData
  // and checks just the fixed start of the text.
  EXPECT_EQ(built.version, BuildInfoData::Version);
  EXPECT_TRUE(built.DateTime());
  EXPECT_NE(built.infoString.find("Gearmend ("), std::string::npos);
}

}  // namespace
}  // namespace Halvix::Metadata
