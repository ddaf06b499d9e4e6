/*
 * Checks how downloads are queued, limited and shared between ad elements, together with the
 * priority queue that orders the waiting ones. The fixture gives the manager a fake assets
 * service: a test queues requests, ends them by hand with Finish, and then looks at the local
 * paths written into the elements. In the fake, calls holds the downloads still running and asked
 * each one ever requested. The manager asks for the service through a lookup, which must be set
 * before anything can start.
 */
#include "kit/halvix/crosspromo/AssetsDownloadManager.h"

#include <gtest/gtest.h>

#include "FakeAssetsService.h"
#include "kit/halvix/core/support/ConsoleCapture.h"
#include "kit/halvix/crosspromo/StablePriorityQueue.h"
#include "platform/core/Engine.h"

namespace Halvix::CrossPromo {
namespace {

using Result = AssetsDownloadManager::QueueResult;

// Three keys start at priority 2 and c at 1. Moving d to 0.5 puts it ahead of c, and a and b keep
// their arrival order, which gives d, c, a, b. An unknown key has no priority, and an empty queue
// yields nothing.
TEST(StablePriorityQueueTest, SmallestFirstAndEqualOnesInArrivalOrder) {
  StablePriorityQueue<std::string> q;
  q.Enqueue("a", 2);
  q.Enqueue("b", 2);
  q.Enqueue("c", 1);
  q.Enqueue("d", 2);
  EXPECT_EQ(q.Count(), 4u);
  EXPECT_TRUE(q.Contains("d"));
  q.UpdatePriority("d", 0.5f);
  EXPECT_EQ(q.GetPriority("d"), 0.5f);
  EXPECT_FALSE(q.GetPriority("x"));
  std::vector<std::string> order;
  while (auto k = q.Dequeue()) order.push_back(*k);
  EXPECT_EQ(order, (std::vector<std::string>{"d", "c", "a", "b"}));
  q.Enqueue("e", 1);
  q.Clear();
  EXPECT_FALSE(q.Dequeue());
}

class DownloadManagerTest : public ::testing::Test {
 protected:
  DownloadManagerTest() {
    // The empty deleter lets a shared pointer refer to the fixture's own member without trying to
    // free it. The fake is declared before the manager, so it also outlives it.
    manager_.SetServiceLookup(
        [this] { return std::shared_ptr<Assets::IAssetsService>(&fake_, [](auto*) {}); });
  }
  static std::shared_ptr<AdData> Element(std::string content, std::string host = {}) {
    auto e = std::make_shared<AdData>();
    e->remoteContentAssetUrl = std::move(content);
    e->remoteHostAssetUrl = std::move(host);
    return e;
  }

  gm::Engine engine_;
  ConsoleCapture console_;
  test::FakeAssetsService fake_;
  AssetsDownloadManager manager_;
};

// Without a limit set by the test, three of the four requests start and the fourth waits.
TEST_F(DownloadManagerTest, AtMostTheLimitRunAndTheNextStartsWhenOneEnds) {
  std::vector<std::shared_ptr<AdData>> elements;
  for (const char* u : {"http://h/1.mp4", "http://h/2.mp4", "http://h/3.mp4", "http://h/4.mp4"}) {
    elements.push_back(Element(u));
    EXPECT_EQ(manager_.QueueAssetDownload(u, true, elements.back(), 2), Result::Queued);
  }
  EXPECT_EQ(fake_.calls.size(), 3u);
  EXPECT_TRUE(manager_.IsQueued("http://h/4.mp4"));
  EXPECT_FALSE(manager_.IsQueued("http://h/1.mp4"));  // running, not waiting
  fake_.Finish("http://h/2.mp4", true);
  EXPECT_EQ(elements[1]->LocalContentAssetUrl(),
            test::FakeAssetsService::Done("http://h/2.mp4")->DestinationPath());
  EXPECT_TRUE(elements[1]->ContentAssetReady());
  // Still three: the finished download left the list and the fourth took its place.
  ASSERT_EQ(fake_.calls.size(), 3u);
  EXPECT_EQ(fake_.calls.back().url, "http://h/4.mp4");
  EXPECT_EQ(manager_.ActiveDownloads(), 3);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Info, "[CP] Received asset http://h/2.mp4 "));
}

// A second element joins the running download, repeats by the same element change nothing, and an
// element that comes after the end gets the path at once. The service is asked a single time.
TEST_F(DownloadManagerTest, OneDownloadPerUrlForEveryElementThatAsks) {
  auto a = Element("http://h/v.mp4"), b = Element("", "http://h/v.mp4"), late = Element("http://h/v.mp4");
  manager_.QueueAssetDownload("http://h/v.mp4", true, a, 2);
  EXPECT_EQ(manager_.QueueAssetDownload("http://h/v.mp4", true, b, 2), Result::Joined);
  EXPECT_EQ(manager_.QueueAssetDownload("http://h/v.mp4", true, a, 2), Result::AlreadyAsked);
  EXPECT_EQ(manager_.QueueAssetDownload("http://h/v.mp4", true, b, 2), Result::AlreadyAsked);
  EXPECT_EQ(manager_.ElementCount("http://h/v.mp4"), 2u);
  EXPECT_EQ(fake_.calls.size(), 1u);
  fake_.Finish("http://h/v.mp4", true);
  EXPECT_TRUE(a->ContentAssetReady());
  EXPECT_FALSE(b->LocalContentAssetUrl().empty());  // the request's kind decides the field
  EXPECT_EQ(manager_.QueueAssetDownload("http://h/v.mp4", true, late, 2), Result::Delivered);
  EXPECT_EQ(late->LocalContentAssetUrl(), a->LocalContentAssetUrl());
  EXPECT_EQ(fake_.asked.size(), 1u);
}

TEST_F(DownloadManagerTest, AUrlAskedForAgainWhileWaitingMovesAhead) {
  manager_.SetMaximumActiveDownloads(1);
  auto e1 = Element("http://h/busy"), e2 = Element("http://h/a"), e3 = Element("http://h/b"),
       e4 = Element("http://h/b");
  manager_.QueueAssetDownload("http://h/busy", true, e1, 2);
  manager_.QueueAssetDownload("http://h/a", true, e2, 2);
  manager_.QueueAssetDownload("http://h/b", true, e3, 2);
  EXPECT_EQ(manager_.QueueAssetDownload("http://h/b", true, e4, 2), Result::Queued);
  // Each repeated request for a waiting URL halves its priority value, from 2 to 1 and then to
  // 0.5, and smaller goes first. So b overtakes a, which was queued earlier and still stands at 2.
  EXPECT_EQ(manager_.QueuedPriority("http://h/b"), 1.0f);
  manager_.QueueAssetDownload("http://h/b", true, Element("http://h/b"), 2);
  EXPECT_EQ(manager_.QueuedPriority("http://h/b"), 0.5f);
  fake_.Finish("http://h/busy", true);
  ASSERT_EQ(fake_.calls.size(), 1u);
  EXPECT_EQ(fake_.calls[0].url, "http://h/b");
}

TEST_F(DownloadManagerTest, CachedAndEmptyUrlsAnswerInsideTheCallWithoutDeadlock) {
  fake_.cached.insert("http://h/cached.mp4");
  auto cached = Element("http://h/cached.mp4"), empty = Element("");
  // The answer is Queued although the file is already there: the fake answers a cached URL inside
  // the request, so the element is ready when the call returns.
  EXPECT_EQ(manager_.QueueAssetDownload("http://h/cached.mp4", true, cached, 2), Result::Queued);
  EXPECT_TRUE(cached->ContentAssetReady());
  manager_.QueueAssetDownload("", true, empty, 2);
  EXPECT_EQ(manager_.ActiveDownloads(), 0);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "[CP] Could not download asset "));
  // A failed URL is not downloaded again in the run.
  EXPECT_EQ(manager_.QueueAssetDownload("", true, Element(""), 2), Result::Failed);
  // Two requests reached the service, the cached one and the first empty one; the repeat was
  // answered from the remembered failure.
  EXPECT_EQ(fake_.asked.size(), 2u);
}

TEST_F(DownloadManagerTest, StopForgetsWaitingRequestsAndDroppedElementsAreSkipped) {
  manager_.SetMaximumActiveDownloads(1);
  auto running = Element("http://h/run"), waiting = Element("http://h/wait");
  auto dropped = Element("http://h/run");
  manager_.QueueAssetDownload("http://h/run", true, running, 2);
  manager_.QueueAssetDownload("http://h/run", true, dropped, 2);
  manager_.QueueAssetDownload("http://h/wait", true, waiting, 2);
  // Clears the waiting requests only. The running download goes on and still delivers to its
  // elements.
  manager_.StopAllDownloads();
  EXPECT_FALSE(manager_.IsQueued("http://h/wait"));
  dropped.reset();  // a new waterfall dropped the element
  fake_.Finish("http://h/run", true);
  EXPECT_TRUE(running->ContentAssetReady());
  EXPECT_EQ(fake_.calls.size(), 0u);
  // Asked for again, the stopped URL downloads.
  EXPECT_EQ(manager_.QueueAssetDownload("http://h/wait", true, waiting, 2), Result::Queued);
  ASSERT_EQ(fake_.calls.size(), 1u);
  fake_.Finish("http://h/wait", true);
  EXPECT_TRUE(waiting->ContentAssetReady());
}

TEST_F(DownloadManagerTest, WithoutAssetsServiceRequestsWaitAndAnswersAfterTheManagerAreDropped) {
  auto e = Element("http://h/x");
  {
    AssetsDownloadManager orphan;
    // A lookup without a service leaves the request waiting and does not count it as active.
    orphan.SetServiceLookup([] { return nullptr; });
    orphan.QueueAssetDownload("http://h/x", true, e, 2);
    EXPECT_TRUE(orphan.IsQueued("http://h/x"));
    EXPECT_EQ(orphan.ActiveDownloads(), 0);
  }
  {
    AssetsDownloadManager gone;
    gone.SetServiceLookup([this] { return std::shared_ptr<Assets::IAssetsService>(&fake_, [](auto*) {}); });
    gone.QueueAssetDownload("http://h/x", true, e, 2);
  }
  // The manager that asked is destroyed by now, so the answer must arrive without touching it or
  // writing into the element.
  fake_.Finish("http://h/x", true);
  EXPECT_FALSE(e->ContentAssetReady());
}

}  // namespace
}  // namespace Halvix::CrossPromo
