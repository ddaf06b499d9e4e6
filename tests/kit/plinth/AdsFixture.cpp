/*
 * Builds a throwaway world around the ads facade for each test. SetUp makes fresh folders, points
 * the engine at them, installs the consent and remote-configuration fakes, and writes a default
 * local configuration. A test may then replace the configuration, the remote values or the
 * mediation settings before StartAds grants consent and runs the facade.
 */
#include "kit/plinth/AdsFixture.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

#include "kit/plinth/Plinth.h"
#include "platform/files/AppFolders.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/sdk/MediationSdk.h"

namespace Tarnwick::test {

void AdsFixture::SetUp() {
  static std::atomic<int> counter{0};
  // The process id keeps parallel test processes apart, the counter separates repeated SetUp calls
  // within one process.
  dataDir = std::filesystem::temp_directory_path() /
            ("gm-kit-plinth-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dataDir);
  assetsDir = dataDir / "assets";
  std::filesystem::create_directories(assetsDir / "Android");
  engine = std::make_unique<gm::Engine>();
  gm::AppFolders::SetPersistent(dataDir);
  gm::AppFolders::SetAssets(assetsDir);
  consent = std::make_shared<FakeConsent>();
  remote = std::make_shared<FakeRemote>();
  ConsentLink::Set(consent);
  RemoteConfigLink::Set(remote);
  WriteConfiguration({{"IronSource_id", "test-app-key"}, {"appId", "com.example.game"}});
  gm::MediationSettings s;
  Mediation(s);
}

void AdsFixture::TearDown() {
  // The engine and the preference store go before the folder they were given is deleted.
  engine.reset();
  gm::PreferenceStore::Close();
  std::filesystem::remove_all(dataDir);
}

void AdsFixture::WriteConfiguration(const std::map<std::string, std::string>& values) {
  std::ofstream out(assetsDir / "Android" / "AndroidConfiguration.plist", std::ios::trunc);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  for (auto& [k, v] : values) out << "  <key>" << k << "</key><string>" << v << "</string>\n";
  out << "</dict>\n</plist>\n";
}

void AdsFixture::Mediation(gm::MediationSettings settings) {
  settings.online = true;
  // Exactly 1.0 counts as untouched, so a test asking for 1.0 gets 0.5 as well; the 5.0 below
  // works alike.
  if (settings.loadLatency == 1.0) settings.loadLatency = 0.5;
  if (settings.adSeconds == 5.0) settings.adSeconds = 2.0;
  gm::MediationSdk::Get().Configure(settings);
}

void AdsFixture::StartAds() {
  for (int type : {ConsentLink::PrivacyPolicy, ConsentLink::Analytics, ConsentLink::AdvertisingIdentifier})
    consent->status[type] = ConsentLink::Granted;
  Plinth::StartPlinth();
  Seconds(0.1);
  ASSERT_TRUE(Plinth::InitializationComplete());
}

}  // namespace Tarnwick::test
