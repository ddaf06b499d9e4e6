#pragma once
// A headless engine with the ads kit's surroundings in place: a data folder, a packed-assets folder whose
// local configuration the test writes, a consent service and a remote-configuration service the test
// drives, and the mediation SDK stand-in configured per test.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/plinth/ConsentLink.h"
#include "kit/plinth/RemoteConfigLink.h"
#include "platform/core/Engine.h"
#include "platform/sdk/MediationSettings.h"

namespace Tarnwick::test {

class FakeConsent : public ConsentLink {
 public:
  int GetConsentStatus(int type) const override {
    auto it = status.find(type);
    return it == status.end() ? Unknown : it->second;
  }
  void AskForConsent(int mask, std::function<void(bool)> done) override {
    asked.push_back(mask);
    if (done) done(true);
  }
  // The player answers one consent.
  void Answer(int type, int value) {
    status[type] = value;
    ConsentStatusChanged.Raise(type, value);
  }
  std::map<int, int> status;
  std::vector<int> asked;
};

class FakeRemote : public RemoteConfigLink {
 public:
  bool IsRemoteConfigInitialized() const override { return initialized; }
  bool IsRemoteConfigLoaded() const override { return !values.empty(); }
  const Values& RemoteConfig() const override { return values; }
  void FetchRemoteConfig() override { ++fetches; }
  void Succeed(Values v) {
    values = std::move(v);
    RemoteConfigLoadingSucceeded.Raise(values);
  }
  void Fail() { RemoteConfigLoadingFailed.Raise(); }
  bool initialized = true;
  int fetches = 0;
  Values values;
};

class AdsFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes the local configuration the facade reads ("Android/AndroidConfiguration").
  void WriteConfiguration(const std::map<std::string, std::string>& values);
  // Online SDK with the given settings (load latency 0.5 s, 2 s ads unless changed).
  void Mediation(gm::MediationSettings settings);
  void Seconds(double s) { engine->Run(static_cast<int>(s * 60 + 0.5)); }
  // Grants every consent, starts the facade and runs until the ads are set up.
  void StartAds();

  std::filesystem::path dataDir, assetsDir;
  std::unique_ptr<gm::Engine> engine;
  std::shared_ptr<FakeConsent> consent;
  std::shared_ptr<FakeRemote> remote;
};

}  // namespace Tarnwick::test
