#include <gtest/gtest.h>

#include <string>

#include "../core/GameFixture.h"
#include "game/daily/BaseEventTracker.h"
#include "game/daily/CarSellingTracker.h"
#include "game/daily/FeedbackPopup.h"
#include "game/daily/Quest.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace Gearmend::test {
namespace {

class FeedbackPopupTest : public GameFixture {
 protected:
  FeedbackPopup* Popup() {
    gm::RectTransform& rt = gm::RectTransform::Create("feedbackPopup");
    rt.sceneObject().SetActive(false);
    auto* p = rt.sceneObject().AddComponent<FeedbackPopup>();
    p->hideTime = 1;
    p->progressLabel = rt.sceneObject().AddComponent<gm::Label>();
    rt.sceneObject().SetActive(true);
    return p;
  }
  Quest* NewQuest(const std::string& key, int objective) {
    gm::SceneObject* o = gm::SceneObject::Create(key);
    o->AddComponent<CarSellingTracker>();
    Quest* q = o->AddComponent<Quest>();
    q->saveKey = key;
    QuestData d;
    d.minObjective = d.maxObjective = objective;
    q->datas = {d};
    q->Begin(Difficulty::easy);
    return q;
  }
};

TEST_F(FeedbackPopupTest, ToastsWaitTheFirstCarShowInTurn) {
  FeedbackPopup* popup = Popup();
  Quest* quest = NewQuest("sell", 3);
  // No game played yet: nothing is shown until the first car is loaded.
  BaseEventTracker::Feedback.Raise(quest, false);
  EXPECT_FALSE(popup->showing());
  Manager::OnObjectLoad.Raise();
  quest->MakeProgress(1);
  BaseEventTracker::Feedback.Raise(quest, false);
  ASSERT_TRUE(popup->showing());
  EXPECT_EQ(popup->progressLabel->text(), "1 / 3");
  // Reports while one shows wait their turn, each with the progress it had then.
  quest->MakeProgress(1);
  BaseEventTracker::Feedback.Raise(quest, false);
  BaseEventTracker::Feedback.Raise(quest, true);
  EXPECT_EQ(popup->queued(), 2u);
  Frames(90);  // the first hides, the second shows
  EXPECT_EQ(popup->progressLabel->text(), "2 / 3");
  EXPECT_EQ(popup->queued(), 1u);
  Frames(90);
  EXPECT_EQ(popup->progressLabel->text(), "");  // a failure shows no progress
  Frames(90);
  EXPECT_FALSE(popup->showing());
}

}  // namespace
}  // namespace Gearmend::test
