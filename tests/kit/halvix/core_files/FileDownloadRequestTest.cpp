/*
 * Runs FileDownloadRequest, and the CoreWebClient beneath it, against a loopback HTTP server and
 * checks codes, events and what is left on disk. A transfer runs on the network thread; its events
 * reach a Recorder either there or, when asked for, through ThreadUtility's queue on the main
 * thread, which the test thread pumps while it waits. A Recorder has to subscribe before
 * StartDownload, because some failures are raised before that call returns. The fixture registers
 * the server's routes and then starts it, and each route plays one kind of answer, such as an
 * error status, a stall or a dropped connection.
 */
#include "kit/halvix/core/FileDownloadRequest.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "KitFolders.h"
#include "kit/halvix/core/ThreadUtility.h"
#include "platform/files/FileWriter.h"
#include "platform/net/HttpClient.h"
#include "support/LoopbackHttpServer.h"

namespace Halvix::Web {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Utility::ThreadUtility;

// 307200 bytes whose values repeat every 253 positions: index 0 gives 0, 1 gives 7, 36 gives 252
// and 37 gives 6. As 253 does not divide a power of two, a block of such a size that is lost,
// doubled or misplaced changes the content.
const std::string kPayload = [] {
  std::string s(300 * 1024, '\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(i * 7 % 253);
  return s;
}();

// Records the events of one request: their order, and whether each ran on the main or the network thread.
struct Recorder {
  // Guards the lists and flags, since events may arrive on the network thread while the test
  // thread reads.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> events;
  std::vector<float> progress;
  // Both flags start true and turn false for good at the first event on another thread. They cover
  // the events passed to Note, not progress.
  bool allOnMain = true;
  bool allOnNetwork = true;

  // The handlers capture this, so a Recorder has to stay alive and in place while its request can
  // still raise events.
  explicit Recorder(FileDownloadRequest& r) {
    r.Succeded.Subscribe([this] { Note("Succeded"); });
    r.Failed.Subscribe([this] { Note("Failed"); });
    r.Executed.Subscribe([this] { Note("Executed"); });
    r.DownloadProgressChangedTo.Subscribe([this](float p) {
      std::lock_guard lock(mutex);
      progress.push_back(p);
    });
  }
  void Note(const char* name) {
    std::lock_guard lock(mutex);
    events.push_back(name);
    allOnMain = allOnMain && ThreadUtility::IsMainThread();
    allOnNetwork = allOnNetwork && gm::HttpClient::IsNetworkThread();
    changed.notify_all();
  }
  bool Executed() {
    std::lock_guard lock(mutex);
    return !events.empty() && events.back() == "Executed";
  }
  // Waits for Executed, pumping the main-thread queue meanwhile (a stand-in for the frame loop).
  bool WaitExecuted(std::chrono::milliseconds max = 30s) {
    auto end = std::chrono::steady_clock::now() + max;
    while (std::chrono::steady_clock::now() < end) {
      ThreadUtility::InvokeAwaitingCallbacks();
      // Taken after the pump and not before: callbacks run by the pump end up in Note, which locks
      // the same mutex, so pumping with it held would deadlock.
      std::unique_lock lock(mutex);
      // The short wait matters when events go through the main-thread queue: no notification can
      // come until this loop pumps again.
      if (changed.wait_for(lock, 5ms, [this] { return !events.empty() && events.back() == "Executed"; })) {
        lock.unlock();
        // Runs whatever was queued in the meantime, again without the lock.
        ThreadUtility::InvokeAwaitingCallbacks();
        return true;
      }
    }
    return false;
  }
  std::vector<std::string> Events() {
    std::lock_guard lock(mutex);
    return events;
  }
};

// Comparing the whole list checks order and number together: one outcome, then Executed, and
// nothing twice.
const std::vector<std::string> kSucceeded = {"Succeded", "Executed"};
const std::vector<std::string> kFailed = {"Failed", "Executed"};

class FileDownloadRequestTest : public KitFolders {
 protected:
  void SetUp() override {
    KitFolders::SetUp();
    auto& s = server_.server();
    s.Get("/file.bin", [this](const httplib::Request&, httplib::Response& res) {
      // Lets tests prove that a request was turned down before it reached the server. It is atomic
      // because handlers run on the server's threads.
      ++hits_;
      res.set_content(kPayload, "application/octet-stream");
    });
    s.Get(R"(/status/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      ++hits_;
      // The status comes from the path, so "/status/404" answers 404. The body sent with it must
      // not end up at the destination.
      res.status = std::stoi(req.matches[1]);
      res.set_content("error page", "text/plain");
    });
    // Headers and a little of the body, then silence on an open connection.
    s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      // Declares all 307200 bytes but sends 1000. The next call comes with a non-zero offset and
      // blocks until the server is released.
      res.set_content_provider(kPayload.size(), "application/octet-stream",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) return sink.write(kPayload.data(), 1000);
                                 server_.WaitForRelease();
                                 return false;
                               });
    });
    // 200 with a length the body never reaches: the connection drops midway.
    s.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kPayload.size(), "application/octet-stream",
                               [](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset == 0) return sink.write(kPayload.data(), 1000);
                                 return false;
                               });
    });
    // No length given: the size is unknown until the end.
    s.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
      // Sends the payload as four pieces of 65536 bytes and a last one of 45056, then done() marks
      // the end of the body.
      res.set_chunked_content_provider("application/octet-stream", [](size_t offset,
                                                                      httplib::DataSink& sink) {
        if (offset < kPayload.size())
          return sink.write(kPayload.data() + offset, std::min<size_t>(64 * 1024, kPayload.size() - offset));
        sink.done();
        return true;
      });
    });
    s.Get("/to-file",
          [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
    server_.Start();
  }
  void TearDown() override {
    // The opener is shared by all FileWriters, so one left in place would affect the next test's
    // files.
    gm::FileWriter::SetOpenerForTests(nullptr);
    server_.Stop();
    KitFolders::TearDown();
  }

  fs::path Dest(const char* name = "downloads/file.bin") const { return persistent() / name; }

  gm::test::LoopbackHttpServer server_;
  std::atomic<int> hits_{0};
};

TEST_F(FileDownloadRequestTest, DownloadsTheWholeFileAndReportsSuccessOnce) {
  // The relative name is resolved against the chosen target directory, as the check of
  // destinationPath confirms.
  FileDownloadRequest r(server_.Url("/file.bin"), "downloads/file.bin",
                        Utility::TargetDirectory::PersistentDataPath);
  EXPECT_EQ(r.destinationPath(), Dest().string());
  Recorder rec(r);
  r.StartDownload();
  ASSERT_TRUE(rec.WaitExecuted());
  EXPECT_EQ(rec.Events(), kSucceeded);
  EXPECT_TRUE(rec.allOnNetwork);  // not asked for the main thread
  EXPECT_TRUE(r.Completed());
  // Two kinds of code are in play: the request's own, where 0 means success, and the HTTP status
  // of the client inside it, which is 200 here.
  EXPECT_EQ(r.StatusCode(), 0);
  EXPECT_EQ(Slurp(Dest()), kPayload);
  EXPECT_EQ(Entries(Dest().parent_path()), 1u);  // no temporary file left
  EXPECT_EQ(r.request().ResponseHeader("content-type"), "application/octet-stream");
  EXPECT_EQ(r.request().StatusCode(), 200);
  ASSERT_FALSE(rec.progress.empty());
  // Strictly rising: a value is not reported twice, even if several blocks arrive without changing
  // it.
  for (size_t i = 1; i < rec.progress.size(); ++i) EXPECT_GT(rec.progress[i], rec.progress[i - 1]);
  EXPECT_FLOAT_EQ(rec.progress.back(), 1.0f);
  EXPECT_FLOAT_EQ(r.DownloadProgress(), 1.0f);
}

// Every failure gets its code and message, and leaves nothing at the destination.
TEST_F(FileDownloadRequestTest, FailuresAreClassifiedAndLeaveNoFile) {
  struct Case {
    std::string path;
    int32_t code;
    std::string message;  // a prefix of Error()
  };
  // HTTP errors fold into their class, so 404 gives 400 and 503 gives 500. A time-out gives 2 and
  // a broken transfer 1, whatever status had already arrived.
  const std::vector<Case> cases = {
      {"/status/404", 400, "The remote server returned an error: (404) Not Found."},
      {"/status/503", 500, "The remote server returned an error: (503) Service Unavailable."},
      {"/status/302", 400, "The remote server returned an error: (302)"},  // a redirect without a target
      {"/stall", 2, "Request timed out."},
      {"/truncated", 1, ""},  // a transfer error while the status reads 200
      {"/to-file", 400, ""},  // redirects stay on http and https
  };
  for (const Case& c : cases) {
    // Removing the folder gives each row a clean start, so an entry counted at the end must come
    // from that row's download.
    fs::remove_all(Dest().parent_path());
    // A short time-out only where the silence is the point; elsewhere a slow machine must not trip it.
    FileDownloadRequest r(server_.Url(c.path), Dest().string(), c.path == "/stall" ? 300 : 20000);
    Recorder rec(r);
    r.StartDownload();
    ASSERT_TRUE(rec.WaitExecuted()) << c.path;
    EXPECT_EQ(rec.Events(), kFailed) << c.path;
    EXPECT_EQ(r.StatusCode(), c.code) << c.path << ": " << r.Error();
    // rfind with position 0 can match at the start alone, which makes it a prefix test. An empty
    // prefix matches anything, so the check that the text is not empty carries those rows.
    EXPECT_EQ(r.Error().rfind(c.message, 0), 0u) << c.path << ": " << r.Error();
    EXPECT_FALSE(r.Error().empty()) << c.path;
    EXPECT_TRUE(r.Completed());
    EXPECT_FALSE(fs::exists(Dest())) << c.path;
    EXPECT_EQ(Entries(Dest().parent_path()), 0u) << c.path;
  }
}

TEST_F(FileDownloadRequestTest, ExistingDestinationFailsAtOnceWithoutATransfer) {
  Put(Dest(), "mine");
  FileDownloadRequest r(server_.Url("/file.bin"), Dest().string(), 0);
  Recorder rec(r);
  r.StartDownload();
  EXPECT_EQ(rec.Events(), kFailed);  // before StartDownload returned
  // The same code is used when the destination turns up during the transfer, as a later test
  // shows.
  EXPECT_EQ(r.StatusCode(), 102);
  EXPECT_EQ(r.Error(), "Destination target file (" + Dest().string() +
                           ") exists. Set OverwriteIfExists to true, if you want to enable file overwrites.");
  EXPECT_FALSE(r.request().IsBusy());
  EXPECT_EQ(hits_.load(), 0);
  EXPECT_EQ(Slurp(Dest()), "mine");
}

TEST_F(FileDownloadRequestTest, OverwriteReplacesOnSuccessOnlyAndKeepsTheOldFileOnFailure) {
  Put(Dest(), "mine");
  {
    // Permission to overwrite must not cost the old file when the transfer fails: "mine" stays
    // until a complete body is there to replace it.
    FileDownloadRequest failing(server_.Url("/status/404"), Dest().string(), 0);
    failing.SetOverwriteIfExists(true);
    Recorder rec(failing);
    failing.StartDownload();
    ASSERT_TRUE(rec.WaitExecuted());
    EXPECT_EQ(failing.StatusCode(), 400);
    EXPECT_EQ(Slurp(Dest()), "mine");
  }
  FileDownloadRequest r(server_.Url("/file.bin"), Dest().string(), 0);
  r.SetOverwriteIfExists(true);
  Recorder rec(r);
  r.StartDownload();
  ASSERT_TRUE(rec.WaitExecuted());
  EXPECT_EQ(rec.Events(), kSucceeded);
  EXPECT_EQ(Slurp(Dest()), kPayload);
  EXPECT_EQ(Entries(Dest().parent_path()), 1u);
}

// /dev/full stands in for the disk: the body's first write fails with ENOSPC on the network thread.
TEST_F(FileDownloadRequestTest, FullDiskGives101AndNoFile) {
  std::atomic<int> opened{0};
  // The opener returns a descriptor or a negative errno. This one creates the real file first, so
  // that the test can also see the temporary file being removed after the failed write.
  gm::FileWriter::SetOpenerForTests([&](const fs::path& path) {
    ++opened;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);  // the name is taken ...
    if (fd < 0) return -errno;
    ::close(fd);
    fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);  // ... but the bytes go to a full device
    return fd >= 0 ? fd : -errno;
  });
  FileDownloadRequest r(server_.Url("/file.bin"), Dest().string(), 0);
  Recorder rec(r);
  r.StartDownload();
  ASSERT_TRUE(rec.WaitExecuted());
  // One open means that the download was not tried again after the write failed.
  EXPECT_EQ(opened.load(), 1);
  EXPECT_EQ(rec.Events(), kFailed);
  EXPECT_EQ(r.StatusCode(), 101);
  EXPECT_EQ(r.Error(), "There is no space on the disk to download the file");
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "Can't start download, because disk is full"));
  EXPECT_EQ(Entries(Dest().parent_path()), 0u);

  // No room even for the file: refused at the start.
  gm::FileWriter::SetOpenerForTests([](const fs::path&) { return -ENOSPC; });
  // Here the opener itself reports ENOSPC, so the failure is raised inside StartDownload and needs
  // no wait. It has the same code as running out of space midway.
  FileDownloadRequest early(server_.Url("/file.bin"), (persistent() / "other.bin").string(), 0);
  Recorder earlyRec(early);
  early.StartDownload();
  EXPECT_EQ(earlyRec.Events(), kFailed);
  EXPECT_EQ(early.StatusCode(), 101);
}

// The destination appears while the body arrives: the other file is kept, the download leaves nothing else.
TEST_F(FileDownloadRequestTest, ADestinationThatAppearsMeanwhileIsKept) {
  // Used as a hook: the destination comes into being just as the download opens its own file, so
  // it is there by the time the finished body would take its place.
  gm::FileWriter::SetOpenerForTests([&](const fs::path& path) {
    Put(Dest(), "theirs");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    return fd >= 0 ? fd : -errno;
  });
  FileDownloadRequest r(server_.Url("/file.bin"), Dest().string(), 0);
  Recorder rec(r);
  r.StartDownload();
  ASSERT_TRUE(rec.WaitExecuted());
  EXPECT_EQ(rec.Events(), kFailed);
  EXPECT_EQ(r.StatusCode(), 102);
  EXPECT_EQ(Slurp(Dest()), "theirs");
  // The one entry is the other file, so the download's temporary file is gone.
  EXPECT_EQ(Entries(Dest().parent_path()), 1u);
}

TEST_F(FileDownloadRequestTest, CancelGives401Once) {
  FileDownloadRequest r(server_.Url("/stall"), Dest().string(), 0);
  Recorder rec(r);
  std::atomic<bool> progressed{false};
  r.DownloadProgressChanged.Subscribe([&] { progressed = true; });
  r.CancelDownload();  // not started: nothing to cancel
  r.StartDownload();
  // Progress shows that part of the body has arrived, so the cancel below hits a running transfer.
  // The loop gives up after 3000 rounds of at least a millisecond.
  for (int i = 0; i < 3000 && !progressed; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(progressed.load());
  r.CancelDownload();
  ASSERT_TRUE(rec.WaitExecuted());
  // The request has already ended, so this must add no event and leave the code as it is.
  r.CancelDownload();
  EXPECT_EQ(rec.Events(), kFailed);
  EXPECT_EQ(r.StatusCode(), 401);
  EXPECT_EQ(r.Error(), "Request has been cancelled.");
  EXPECT_EQ(Entries(Dest().parent_path()), 0u);
}

TEST_F(FileDownloadRequestTest, BadUrlsAndRefusedPathsFailBeforeAnyTransfer) {
  // Two schemes other than http and https, and one text that is no URL. All fail inside
  // StartDownload, which is why the events are checked without waiting.
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "not a url"}) {
    FileDownloadRequest r(url, Dest().string(), 0);
    Recorder rec(r);
    r.StartDownload();
    EXPECT_EQ(rec.Events(), kFailed) << url;
    EXPECT_EQ(r.StatusCode(), 400) << url;
  }
  // The relative path climbs out of the persistent folder and is refused with 100, a code of its
  // own, before the server is contacted.
  FileDownloadRequest escape(server_.Url("/file.bin"), "../outside.bin",
                             Utility::TargetDirectory::PersistentDataPath);
  Recorder rec(escape);
  escape.StartDownload();
  EXPECT_EQ(rec.Events(), kFailed);
  EXPECT_EQ(escape.StatusCode(), 100);
  EXPECT_FALSE(fs::exists(root_ / "outside.bin"));
  EXPECT_EQ(hits_.load(), 0);
  escape.StartDownload();  // once only
  EXPECT_EQ(rec.Events(), kFailed);
}

// Asked for the main thread, every event waits for the pump and runs there, progress included.
TEST_F(FileDownloadRequestTest, EventsOnTheMainThreadWhenAsked) {
  ThreadUtility::InvokeAwaitingCallbacks();
  // Has to come before the constructor, because a request takes the default over when it is
  // created.
  FileDownloadRequest::SetDispatchEventsToMainThreadByDefault(true);
  FileDownloadRequest r(server_.Url("/file.bin"), Dest().string(), 0);
  EXPECT_TRUE(r.DispatchEventsInMainThread());
  Recorder rec(r);
  bool progressOnMain = true;
  r.DownloadProgressChanged.Subscribe(
      [&] { progressOnMain = progressOnMain && ThreadUtility::IsMainThread(); });
  r.StartDownload();
  // Without a pump nothing is raised, however long the transfer has been done.
  for (int i = 0; i < 3000 && r.request().IsBusy(); ++i) std::this_thread::sleep_for(1ms);
  ASSERT_FALSE(r.request().IsBusy());
  EXPECT_TRUE(rec.Events().empty());
  // Completed follows the transfer and not the events, so it is already true while Executed still
  // waits in the queue.
  EXPECT_TRUE(r.Completed());
  ASSERT_TRUE(rec.WaitExecuted());
  EXPECT_EQ(rec.Events(), kSucceeded);
  EXPECT_TRUE(rec.allOnMain);
  EXPECT_TRUE(progressOnMain);
  EXPECT_FALSE(rec.progress.empty());

  // Starting another engine resets the static default, so the setting does not reach later tests.
  gm::Engine next;  // every run starts with the default off
  EXPECT_FALSE(FileDownloadRequest::DispatchEventsToMainThreadByDefault());
}

TEST_F(FileDownloadRequestTest, DestroyedRequestCancelsAndRaisesNothing) {
  std::atomic<int> events{0};
  {
    // Goes out of scope right after the start, while the server is still holding the body back.
    // Neither Failed nor Executed may be raised from then on, so the counter must stay at 0.
    FileDownloadRequest r(server_.Url("/stall"), Dest().string(), 0);
    r.Failed.Subscribe([&] { ++events; });
    r.Executed.Subscribe([&] { ++events; });
    r.StartDownload();
  }
  // The cancelled transfer still cleans its temporary file up on the network thread.
  for (int i = 0; i < 5000 && Entries(Dest().parent_path()) > 0; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(Entries(Dest().parent_path()), 0u);
  EXPECT_EQ(events.load(), 0);
}

// Completion, time-out and cancel racing on many downloads: each ends once, with a whole file or none.
TEST_F(FileDownloadRequestTest, OneOutcomePerDownloadWhateverTheRace) {
  // Every third download uses the stalling route, 8 of the 24, and can end just by cancel or
  // time-out. The other 16 may also succeed.
  constexpr int kCount = 24;
  std::vector<std::unique_ptr<FileDownloadRequest>> requests;
  std::vector<std::unique_ptr<Recorder>> recorders;
  // The fixed seed repeats the same time-outs, between 50 and 149 ms, on each run; the
  // interleaving of the threads still varies.
  std::mt19937 rng(7);
  for (int i = 0; i < kCount; ++i) {
    std::string name = "race/" + std::to_string(i) + ".bin";
    const char* path = i % 3 == 2 ? "/stall" : "/file.bin";
    requests.push_back(std::make_unique<FileDownloadRequest>(
        server_.Url(path), (persistent() / name).string(), static_cast<int32_t>(50 + rng() % 100)));
    recorders.push_back(std::make_unique<Recorder>(*requests.back()));
    requests.back()->StartDownload();
  }
  // One thread takes the even requests and the other the odd ones. Before each they sleep less
  // than 3 ms, then cancel about half of them, so cancels fall at different stages of the
  // transfers.
  std::vector<std::thread> cancellers;
  for (int t = 0; t < 2; ++t)
    cancellers.emplace_back([&, t] {
      std::mt19937 local(static_cast<unsigned>(t));
      for (int i = t; i < kCount; i += 2) {
        std::this_thread::sleep_for(std::chrono::microseconds(local() % 3000));
        if (local() % 2) requests[static_cast<size_t>(i)]->CancelDownload();
      }
    });
  for (auto& c : cancellers) c.join();
  for (int i = 0; i < kCount; ++i) {
    Recorder& rec = *recorders[static_cast<size_t>(i)];
    FileDownloadRequest& r = *requests[static_cast<size_t>(i)];
    ASSERT_TRUE(rec.WaitExecuted()) << i;
    // Executed may be seen slightly before the client is idle, so the test waits for that before
    // looking at the disk.
    for (int w = 0; w < 3000 && r.request().IsBusy(); ++w) std::this_thread::sleep_for(1ms);
    fs::path dest = r.destinationPath();
    if (rec.Events() == kSucceeded) {
      EXPECT_EQ(r.StatusCode(), 0);
      EXPECT_EQ(Slurp(dest), kPayload) << i;
    } else {
      EXPECT_EQ(rec.Events(), kFailed) << i;
      // Cancel and time-out are the two ways to fail here; another code would mean that the race
      // produced a false error.
      EXPECT_TRUE(r.StatusCode() == 401 || r.StatusCode() == 2) << i << ": " << r.StatusCode();
      EXPECT_FALSE(fs::exists(dest)) << i;
    }
  }
  // The requests go first, and the server's held handlers are released after them. The folder must
  // then hold as many files as there were successes, so a forgotten temporary file would show in
  // the count.
  requests.clear();
  server_.Release();
  EXPECT_EQ(Entries(persistent() / "race"),
            static_cast<size_t>(std::count_if(recorders.begin(), recorders.end(),
                                              [](auto& rec) { return rec->Events() == kSucceeded; })));
}

// The transfer client under the request: one transfer at a time, the last answer readable once it ended.
TEST_F(FileDownloadRequestTest, TheClientTakesOneTransferAtATime) {
  // A sink that counts bytes and drops them. Returning 0 tells the client that the write
  // succeeded, and the counter is atomic because writes come from the network thread.
  struct Counting : gm::HttpBodySink {
    std::atomic<size_t> bytes{0};
    int Write(const char*, size_t size) override {
      bytes += size;
      return 0;
    }
  };
  // Polls for up to 3000 rounds of at least 10 ms, about 30 seconds, and reports whether the
  // client became idle.
  auto idle = [](const CoreWebClient& c) {
    for (int i = 0; i < 3000 && c.IsBusy(); ++i) std::this_thread::sleep_for(10ms);
    return !c.IsBusy();
  };
  CoreWebClient client;
  std::atomic<int> completions{0};
  auto first = std::make_shared<Counting>();
  ASSERT_TRUE(client.DownloadFileAsync(server_.Url("/stall"), first, {},
                                       [&](const gm::HttpResponse&) { ++completions; }));
  EXPECT_TRUE(client.IsBusy());
  EXPECT_FALSE(client.DownloadFileAsync(server_.Url("/file.bin"), first, {}, {}));  // refused, not queued
  // A client that goes away mid-transfer ends it as cancelled rather than waiting for its time-out.
  gm::HttpError ended = gm::HttpError::None;
  {
    CoreWebClient leaving;
    // A long time-out, so that a transfer ended by it and not by the destructor would show up as a
    // different error and a long delay.
    leaving.SetTimeout(20000);
    ASSERT_TRUE(leaving.DownloadFileAsync(server_.Url("/stall"), std::make_shared<Counting>(), {},
                                          [&](const gm::HttpResponse& r) { ended = r.error; }));
  }
  // Read as soon as the client's scope closes, so its destructor must have delivered the
  // completion before returning.
  EXPECT_EQ(ended, gm::HttpError::Cancelled);
  client.CancelAsync();
  server_.Release();
  ASSERT_TRUE(idle(client));
  // The first transfer ended exactly once. The refused call had no completion handler and must not
  // have disturbed the running one.
  EXPECT_EQ(completions.load(), 1);

  // The same client can be used again once its transfer has ended.
  auto second = std::make_shared<Counting>();
  std::vector<int> percentages;
  ASSERT_TRUE(client.DownloadFileAsync(
      server_.Url("/file.bin"), second, [&](int p) { percentages.push_back(p); },
      [&](const gm::HttpResponse&) { ++completions; }));
  ASSERT_TRUE(idle(client));
  EXPECT_EQ(completions.load(), 2);
  EXPECT_EQ(client.StatusCode(), 200);
  EXPECT_EQ(second->bytes.load(), kPayload.size());
  ASSERT_FALSE(percentages.empty());
  EXPECT_EQ(percentages.back(), 100);
  // Sorted order together with no equal neighbours means that the percentages rise strictly up to
  // 100.
  EXPECT_TRUE(std::is_sorted(percentages.begin(), percentages.end()));
  EXPECT_EQ(std::adjacent_find(percentages.begin(), percentages.end()), percentages.end());  // each once

  // Size unknown until the end: 0 % all the way.
  auto third = std::make_shared<Counting>();
  percentages.clear();
  ASSERT_TRUE(
      client.DownloadFileAsync(server_.Url("/chunked"), third, [&](int p) { percentages.push_back(p); }, {}));
  ASSERT_TRUE(idle(client));
  EXPECT_EQ(client.StatusCode(), 200);
  EXPECT_EQ(third->bytes.load(), kPayload.size());
  // The body comes in several pieces but 0 is reported once, because an unchanged percentage is
  // not repeated.
  EXPECT_EQ(percentages, std::vector<int>{0});
}

}  // namespace
}  // namespace Halvix::Web
