// The video square in the game's menu over a cross-promotion service whose queue the test fills, with a
// clip the test writes; the remote values come through the ads kit's surroundings.
#include "game/screens/CrossPromo.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game/core/Services.h"
#include "game/screens/AlphaAnim.h"
#include "kit/halvix/core/ThreadUtility.h"
#include "kit/halvix/core/TypeBuilder.h"
#include "kit/halvix/core/TypeRegistry.h"
#include "kit/halvix/crosspromo/CrossPromoService.h"
#include "kit/halvix/crosspromo/EmbeddedSquare.h"
#include "kit/plinth/AdsFixture.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/VideoPlayer.h"
#include "support/TestClip.h"

namespace Gearmend {
namespace {

using namespace Halvix::CrossPromo;

class SquareSource : public IWaterfallsSource {
 public:
  // The test never holds the source object itself; the config names it only by its registered
  // type. A static member is how the lookup given to Initialize gets back to SetUp.
  static inline ControllerLookup lookup;
  void Initialize(ControllerLookup getAdController) override { lookup = std::move(getAdController); }
  void Deinitialize() override {}
};

class CrossPromoTest : public Tarnwick::test::AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    // Registered before the service initializes, because the config below refers to this source by
    // the same string. TearDown unregisters that string, so it has to match in all three places.
    Halvix::TypeBuilder<SquareSource>("Tests.SquareSource").Implements<IWaterfallsSource>();
    clip_ = (dataDir / "clip.mp4").string();
    // Each frame has its own colour. Over frames 0 to 19 the luma climbs from 30 to 220 and the
    // two chroma values run from 80 to 156 and from 180 to 104, so all stay within a byte.
    ASSERT_TRUE(gm::testing::WriteTestClip(clip_, 20, 20, 32, 32, [](int i) {
      return gm::testing::Yuv{30 + i * 10, 80 + i * 4, 180 - i * 4};
    }));
    StartAds();
    gm::SceneObject::Create("Services")->AddComponent<Services>();
    auto config = std::make_shared<CrossPromoConfigNode>();
    config->waterfallsSource = "Tests.SquareSource";
    service_ = std::make_shared<CrossPromoService>();
    service_->SetConfigForTests(config);
    service_->Initialize();
    WaterfallEntry e;
    e.targetPlacement = "default";
    // One entry is reused: each pass overwrites the id and the "video" address, and push_back
    // stores a copy. The order matters, since the playback test expects com.maker.a first and
    // com.maker.b after it.
    for (const char* id : {"com.maker.a", "com.maker.b"}) {
      e.internalId = id;
      e.contentAssetsUrl["video"] = std::string("http://h/") + id + ".mp4";
      entries_.push_back(e);
    }
    // The lookup is filled by the source's Initialize, so this has to come after the service's
    // Initialize; calling an empty std::function would throw.
    SquareSource::lookup(AdUnit::EmbeddedSquare)->SetWaterfallsData(entries_);

    holder_ = gm::SceneObject::Create("CrossPromo");
    panel_ = gm::SceneObject::Create("CrossPromoPanel", &holder_->transform())->AddComponent<AlphaAnim>();
    host_ = gm::SceneObject::Create("CrossPromoVideo", &panel_->transform());
    square_ = holder_->AddComponent<CrossPromo>();
    square_->panel = panel_;
    square_->host = host_;
    square_->renderTexture = std::make_shared<gm::RenderTexture>(32, 32, 0);
    square_->UseService(service_);
    panel_->SetActiveImmediate(false);                          // as the interface builds it
    Halvix::Utility::ThreadUtility::InvokeAwaitingCallbacks();  // the kit's dispatcher runs
  }
  void TearDown() override {
    // The service shuts down while its source's type is still registered and the ads surroundings
    // still stand.
    service_->Deinitialize();
    Halvix::TypeRegistry::Unregister("Tests.SquareSource");
    AdsFixture::TearDown();
  }
  // The clips are on the device.
  void Downloaded() {
    // Works on the elements queued at the moment of the call. Both get the same file, so a test
    // tells the two games apart by promotedAppId and not by the picture.
    auto* controller = service_->GetController(AdUnit::EmbeddedSquare);
    for (auto& element : controller->Queue("default")->queue) element->SetLocalContentAssetUrl(clip_);
  }
  // Completes the remote fetch with these values, then runs a tenth of a second so that the square
  // can react before the caller checks it.
  void Remote(Tarnwick::RemoteConfigLink::Values values) {
    remote->Succeed(std::move(values));
    Seconds(0.1);
  }
  // Looked up anew on each call, because the player exists only while the square is shown; a kept
  // pointer would not survive Hide.
  gm::VideoPlayer* Player() { return host_->GetComponent<gm::VideoPlayer>(); }

  std::string clip_;
  std::vector<WaterfallEntry> entries_;
  std::shared_ptr<CrossPromoService> service_;
  gm::SceneObject* holder_ = nullptr;
  gm::SceneObject* host_ = nullptr;
  AlphaAnim* panel_ = nullptr;
  CrossPromo* square_ = nullptr;
};

TEST_F(CrossPromoTest, ShowsOnlyWhenTheRemoteSwitchIsOnOutsideStoreReview) {
  Downloaded();
  // The pair 1.1.9 and 1.1.10 requires versions to be compared number by number: as plain text
  // "1.1.9" sorts after "1.1.10" and would wrongly count as out of review.
  struct Case {
    Tarnwick::RemoteConfigLink::Values values;
    bool shown;
  } cases[] = {
      {{}, false},                                                            // the switch absent
      {{{"CROSS_PROMO_ENABLED", "TRUE"}}, false},                             // no store version: in review
      {{{"CROSS_PROMO_ENABLED", "false"}, {"STORE_VERSION", "9.0"}}, false},  // switched off
      {{{"CROSS_PROMO_ENABLED", "true"}, {"STORE_VERSION", "9.0"}}, true},
      // The game is 1.1.10: from that store version on it is out of review.
      {{{"CROSS_PROMO_ENABLED", "TRUE"}, {"STORE_VERSION", "1.1.9"}}, false},
      {{{"CROSS_PROMO_ENABLED", "TRUE"}, {"STORE_VERSION", "1.1"}}, false},
      {{{"CROSS_PROMO_ENABLED", "TRUE"}, {"STORE_VERSION", "1.1.10"}}, true},
      {{{"CROSS_PROMO_ENABLED", "TRUE"}, {"STORE_VERSION", "1.1.11"}}, true},
      {{{"STORE_VERSION", "1.1.10"}}, false},                                  // the switch absent
      {{{"CROSS_PROMO_ENABLED", "yes"}, {"STORE_VERSION", "1.1.10"}}, false},  // not a boolean
  };
  for (auto& c : cases) {
    Remote(c.values);
    square_->Show();
    Seconds(0.5);
    std::string what;
    for (const auto& [k, v] : c.values) what += k + "=" + v + " ";
    EXPECT_EQ(square_->SquareShown(), c.shown) << what;
    EXPECT_EQ(panel_->Active(), c.shown);
    EXPECT_EQ(Player() != nullptr, c.shown);
    // All cases share one square, so each must end hidden; otherwise a shown case would carry over
    // into the next one.
    square_->Hide();
  }
}

TEST_F(CrossPromoTest, PlaysTheClipIntoItsTextureAndHideGivesBackThePlayer) {
  Remote({{"CROSS_PROMO_ENABLED", "TRUE"}, {"STORE_VERSION", "9.0"}});
  Downloaded();
  square_->Show();
  Seconds(0.3);
  ASSERT_NE(Player(), nullptr);
  EXPECT_TRUE(Player()->isPlaying());
  EXPECT_EQ(Player()->targetTexture(), square_->renderTexture);
  const int64_t early = Player()->decodedFrames();
  Seconds(0.4);
  EXPECT_GT(Player()->decodedFrames(), early);  // frame after frame of the clip
  EXPECT_EQ(square_->square()->currentlyDisplayedAdInfo().promotedAppId, "com.maker.a");
  // About 1.7 seconds have now run since Show (0.3 + 0.4 + 1.0). That is past the first clip's end
  // at one second and before the second's at two, so the second game should be on.
  Seconds(1.0);  // the one-second clip ended: the next game
  ASSERT_TRUE(square_->square());
  EXPECT_EQ(square_->square()->currentlyDisplayedAdInfo().promotedAppId, "com.maker.b");
  square_->Show();  // already showing: nothing more
  // Counts the components, since Player() alone would not reveal a second player on the same host.
  EXPECT_EQ(host_->GetComponents<gm::VideoPlayer>().size(), 1u);
  square_->Hide();
  Seconds(0.1);
  EXPECT_FALSE(square_->SquareShown());
  EXPECT_EQ(Player(), nullptr);
  EXPECT_FALSE(panel_->Active());
}

TEST_F(CrossPromoTest, WaitsForASquareAndShowsWhenOneIsReadyOrTheSwitchTurnsOn) {
  Remote({{"CROSS_PROMO_ENABLED", "TRUE"}, {"STORE_VERSION", "9.0"}});
  square_->Show();  // nothing downloaded yet
  Seconds(0.5);
  EXPECT_FALSE(square_->SquareShown());
  EXPECT_TRUE(square_->Waiting());
  Downloaded();
  // The margin of 0.2 seconds makes sure that at least one retry falls after the clips became
  // available.
  Seconds(CrossPromo::RetrySeconds + 0.2);
  EXPECT_TRUE(square_->SquareShown());
  EXPECT_FALSE(square_->Waiting());
  // Hidden with the switch off; the remote update that turns it on shows it without another call.
  square_->Hide();
  Remote({{"CROSS_PROMO_ENABLED", "FALSE"}, {"STORE_VERSION", "9.0"}});
  square_->Show();
  EXPECT_FALSE(square_->SquareShown());
  Remote({{"CROSS_PROMO_ENABLED", "TRUE"}, {"STORE_VERSION", "9.0"}});
  EXPECT_TRUE(square_->SquareShown());
  // After Hide the update no longer shows it.
  square_->Hide();
  // The store version differs from the last update while the switch stays on, so new values do
  // arrive and only the earlier Hide keeps the square away.
  Remote({{"CROSS_PROMO_ENABLED", "TRUE"}, {"STORE_VERSION", "9.1"}});
  EXPECT_FALSE(square_->SquareShown());
}

}  // namespace
}  // namespace Gearmend
