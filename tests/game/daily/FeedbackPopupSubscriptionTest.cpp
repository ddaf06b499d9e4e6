// The quest toast's subscriptions: one each, however often asked for, and none left once it is gone.
#include "game/daily/FeedbackPopup.h"

#include <gtest/gtest.h>

#include "game/core/GameFixture.h"
#include "game/core/Manager.h"
#include "game/daily/BaseEventTracker.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Gearmend::test {
namespace {

class FeedbackPopupSubscriptionTest : public GameFixture {
 protected:
  void Build(int gameCount) {
    gm::PreferenceStore::Instance().SetInt("game_count", gameCount);
    ASSERT_NE(StartManager(), nullptr);
    gm::RectTransform& root = gm::RectTransform::Create("canvas");
    root.sceneObject().AddComponent<gm::Canvas>();
    gm::RectTransform& rt = gm::RectTransform::Create("feedbackPopup", &root);
    toast = rt.sceneObject().AddComponent<FeedbackPopup>();
    Frames(2);
  }
  FeedbackPopup* toast = nullptr;
};

TEST_F(FeedbackPopupSubscriptionTest, OneSubscriptionEachRemovedWhenDestroyed) {
  size_t before = BaseEventTracker::Feedback.Count();
  Build(1);
  EXPECT_EQ(BaseEventTracker::Feedback.Count(), before + 1);
  toast->SubscribeToEvent();
  toast->SubscribeToEvent();
  EXPECT_EQ(BaseEventTracker::Feedback.Count(), before + 1);
  gm::SceneObject::Destroy(&toast->sceneObject());
  Frames(2);
  EXPECT_EQ(BaseEventTracker::Feedback.Count(), before);
}

// Before the first finished game it listens only once the first car is in, and then once; the wait for
// the first car ends with it.
TEST_F(FeedbackPopupSubscriptionTest, BeforeTheFirstGameItListensFromTheFirstCar) {
  size_t before = BaseEventTracker::Feedback.Count();
  Build(0);
  EXPECT_EQ(BaseEventTracker::Feedback.Count(), before);
  size_t loads = Manager::OnObjectLoad.Count();
  Manager::OnObjectLoad.Raise();
  Manager::OnObjectLoad.Raise();
  EXPECT_EQ(BaseEventTracker::Feedback.Count(), before + 1);
  EXPECT_EQ(Manager::OnObjectLoad.Count(), loads - 1);
  // Destroyed while still waiting for the first car: nothing of it stays subscribed.
  TearDown();
  SetUp();
  before = BaseEventTracker::Feedback.Count();
  Build(0);
  loads = Manager::OnObjectLoad.Count();
  gm::SceneObject::Destroy(&toast->sceneObject());
  Frames(2);
  EXPECT_EQ(Manager::OnObjectLoad.Count(), loads - 1);
  EXPECT_EQ(BaseEventTracker::Feedback.Count(), before);
}

}  // namespace
}  // namespace Gearmend::test
