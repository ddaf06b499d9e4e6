/*
 * Runs HttpClient against a loopback server and checks what the completion callback is given:
 * answers, redirects, refusals, timeouts, cancellation and sink errors. The fixture registers the
 * routes, starts the server and owns the client. Most tests fill in an HttpRequest and hand it to
 * Fetch, which starts the transfer, blocks until it ends and keeps the response. Tests that must
 * act while a transfer runs call Start themselves and wait on the returned transfer.
 */
#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <atomic>
#include <cerrno>
#include <future>
#include <string>
#include <vector>

#include "platform/files/FileWriter.h"
#include "platform/net/FileSink.h"
#include "support/LoopbackHttpServer.h"

namespace gm {
namespace {

using namespace std::chrono_literals;

// Runs one request to its end; counts completions so a second one would show.
struct Fetch {
  HttpResponse response;
  int completions = 0;

  Fetch(HttpClient& client, HttpRequest request) {
    // The callback borrows this object and the local mutex, so the constructor must not return
    // before the transfer has ended.
    std::mutex m;
    auto transfer = client.Start(std::move(request), [&](HttpResponse& r) {
      std::lock_guard lock(m);
      ++completions;
      // The callback gets the response by non-const reference, so it can move the body out instead
      // of copying it.
      response = std::move(r);
    });
    EXPECT_TRUE(transfer->Wait(30s));
  }
};

// Collects what a sink receives.
class MemorySink : public HttpBodySink {
 public:
  // Returning 0 reports success; this sink never fails.
  int Write(const char* data, size_t size) override {
    text.append(data, size);
    return 0;
  }
  int Finish() override {
    // Counted, not just flagged, so that a second call would show.
    ++finishes;
    return 0;
  }
  std::string text;
  int finishes = 0;
};

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server_.server();
    s.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("X-Answer", "42");
      // A missing X-Who reads as an empty string, so the answer is then "hello " with its trailing
      // space, which the redirect test expects.
      res.set_content("hello " + req.get_header_value("X-Who"), "text/plain");
    });
    s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.body + "|" + req.get_header_value("Content-Type"), "text/plain");
    });
    s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      // The first capture group holds the digits of the path, so /status/404 answers with 404.
      res.status = std::stoi(req.matches[1]);
      res.set_content("error page", "text/plain");
    });
    s.Get("/redirect", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect(server_.Url("/hello"));
    });
    s.Get("/redirect-to", [](const httplib::Request& req, httplib::Response& res) {
      res.set_redirect(req.get_param_value("target"));
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      std::string body(1 << 20, '\0');
      // The repeating alphabet makes the start of the body recognisable: a sink must begin with
      // "abc".
      for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
      res.set_content(body, "application/octet-stream");
    });
    // Answers nothing at all while the connection stays open.
    s.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
      server_.WaitForRelease();
      res.set_content("late", "text/plain");
    });
    // Sends headers and part of the body, then goes quiet.
    s.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      // 1000 bytes are announced but only 100 are sent, so the client goes on waiting for the
      // other 900.
      res.set_content_provider(1000, "application/octet-stream",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 // The provider is called again with the offset reached: the call
                                 // at 0 sends the 100 bytes, and the next one blocks.
                                 if (offset == 0) return sink.write(std::string(100, 'x').data(), 100);
                                 server_.WaitForRelease();
                                 return false;
                               });
    });
    // Started last, so each route exists before the first request can arrive.
    server_.Start();
  }

  // Members are destroyed in reverse order, so the client goes before the server it talks to.
  test::LoopbackHttpServer server_;
  HttpClient client_;
};

TEST_F(HttpClientTest, GetSendsHeadersAndReturnsStatusHeadersAndBody) {
  HttpRequest request;
  request.url = server_.Url("/hello");
  request.headers = {{"X-Who", "world"}};
  Fetch f(client_, request);
  EXPECT_EQ(f.completions, 1);
  EXPECT_EQ(f.response.error, HttpError::None) << f.response.errorMessage;
  EXPECT_TRUE(f.response.ok());
  EXPECT_EQ(f.response.status, 200);
  EXPECT_EQ(f.response.reason, "OK");
  EXPECT_EQ(f.response.body, "hello world");
  // The server set "X-Answer", so this lookup must ignore case.
  EXPECT_EQ(f.response.Header("x-answer"), "42");
  EXPECT_EQ(f.response.Header("Content-Type"), "text/plain");
  // A header that was not sent gives an empty optional, not an empty string.
  EXPECT_FALSE(f.response.Header("X-Missing"));
}

TEST_F(HttpClientTest, PostSendsItsBody) {
  HttpRequest request;
  request.method = HttpMethod::Post;
  request.url = server_.Url("/echo");
  request.headers = {{"Content-Type", "application/json"}};
  request.body = R"({"a":1})";
  Fetch f(client_, request);
  EXPECT_EQ(f.response.status, 200);
  // The echoed content type proves that the caller's header went out with the body.
  EXPECT_EQ(f.response.body, R"({"a":1}|application/json)");
}

// An error status is an answer, not a transfer error; its page never reaches a sink.
TEST_F(HttpClientTest, ErrorStatusIsReportedAndKeptOutOfTheSink) {
  for (int code : {404, 503}) {
    auto sink = std::make_shared<MemorySink>();
    HttpRequest request;
    request.url = server_.Url("/status/" + std::to_string(code));
    request.sink = sink;
    Fetch f(client_, request);
    EXPECT_EQ(f.response.error, HttpError::None) << code;
    EXPECT_FALSE(f.response.ok());
    EXPECT_EQ(f.response.status, code);
    // The error page lands in the response body even though a sink was given.
    EXPECT_EQ(f.response.body, "error page");
    EXPECT_EQ(sink->text, "");
    // Finish is still called once, although nothing was written.
    EXPECT_EQ(sink->finishes, 1);
  }
}

TEST_F(HttpClientTest, RedirectsAreFollowedOrReturnedAsAsked) {
  HttpRequest request;
  request.url = server_.Url("/redirect");
  Fetch followed(client_, request);
  EXPECT_EQ(followed.response.status, 200);
  EXPECT_EQ(followed.response.redirects, 1);
  // The effective URL is the one that finally answered, not the one asked for.
  EXPECT_EQ(followed.response.effectiveUrl, server_.Url("/hello"));
  EXPECT_EQ(followed.response.body, "hello ");

  // Fetch received a copy, so the same request can be changed and sent again.
  request.followRedirects = false;
  Fetch kept(client_, request);
  EXPECT_EQ(kept.response.error, HttpError::None);
  EXPECT_EQ(kept.response.status, 302);
  EXPECT_EQ(kept.response.Header("Location"), server_.Url("/hello"));
  EXPECT_EQ(kept.response.redirects, 0);
}

TEST_F(HttpClientTest, RedirectToAnotherSchemeIsRefused) {
  // The first URL is plain http and passes the check made at the start; the scheme has to be
  // checked again when the redirect is followed. That is why the error is UnsupportedProtocol
  // here, while a bad starting URL gives InvalidRequest.
  for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"}) {
    HttpRequest request;
    request.url = server_.Url("/redirect-to?target=") + target;
    Fetch f(client_, request);
    EXPECT_EQ(f.response.error, HttpError::UnsupportedProtocol) << target << ": " << f.response.errorMessage;
    EXPECT_FALSE(f.response.ok());
    // Lines like "root:" would appear if the local file had been read after all.
    EXPECT_EQ(f.response.body.find("root:"), std::string::npos);
  }
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsUrlsAreFetched) {
  // Besides other schemes, the list holds an empty URL and ones without a scheme. All are refused
  // through the normal callback, called once, with status 0 because no server answered.
  for (const char* url : {"", "file:///etc/passwd", "ftp://127.0.0.1/", "dict://127.0.0.1:11211/",
                          "127.0.0.1/x", "not a url", "javascript:alert(1)"}) {
    HttpRequest request;
    request.url = url;
    Fetch f(client_, request);
    EXPECT_EQ(f.completions, 1);
    EXPECT_EQ(f.response.error, HttpError::InvalidRequest) << url;
    EXPECT_FALSE(f.response.errorMessage.empty());
    EXPECT_EQ(f.response.status, 0);
  }
}

TEST_F(HttpClientTest, HeadersThatWouldInjectLinesAreRefused) {
  // In turn: a line break in the value, a line break in the name, an empty name, and a colon that
  // would end the name early.
  for (auto header : std::vector<std::pair<std::string, std::string>>{
           {"X-A", "1\r\nX-Injected: 1"}, {"X-A\nB", "1"}, {"", "1"}, {"X:A", "1"}}) {
    HttpRequest request;
    request.url = server_.Url("/hello");
    request.headers = {header};
    Fetch f(client_, request);
    EXPECT_EQ(f.response.error, HttpError::InvalidRequest) << header.first;
  }
}

// The stall watch ends a transfer whose connection stays open but quiet, before or during the body.
TEST_F(HttpClientTest, QuietConnectionTimesOut) {
  for (const char* path : {"/silent", "/stall"}) {
    HttpRequest request;
    request.url = server_.Url(path);
    // Far shorter than the 30 seconds Fetch waits, so the transfer has to end by its own timeout.
    request.stallTimeout = 300ms;
    Fetch f(client_, request);
    EXPECT_EQ(f.completions, 1);
    EXPECT_EQ(f.response.error, HttpError::TimedOut) << path << ": " << f.response.errorMessage;
  }
}

TEST_F(HttpClientTest, CancelEndsARunningTransferOnce) {
  HttpRequest request;
  request.url = server_.Url("/stall");
  std::promise<void> progressed;
  std::atomic<bool> once{false};
  request.onProgress = [&](uint64_t received, uint64_t) {
    // Progress may be reported many times, but set_value throws on a second call, so only the
    // first report with data gets through.
    if (received > 0 && !once.exchange(true)) progressed.set_value();
  };
  std::atomic<int> completions{0};
  HttpError error = HttpError::None;
  auto transfer = client_.Start(request, [&](HttpResponse& r) {
    error = r.error;
    ++completions;
  });
  // Waits for the first bytes, so the cancel below hits a transfer that is in the middle of its
  // body.
  ASSERT_EQ(progressed.get_future().wait_for(30s), std::future_status::ready);
  transfer->Cancel();
  ASSERT_TRUE(transfer->Wait(30s));
  transfer->Cancel();  // after the end: no second outcome
  EXPECT_EQ(completions.load(), 1);
  // error is a plain variable, read only after Wait has returned.
  EXPECT_EQ(error, HttpError::Cancelled);
  EXPECT_TRUE(transfer->IsDone());
}

TEST_F(HttpClientTest, ProgressClimbsToTheAnnouncedTotal) {
  auto sink = std::make_shared<MemorySink>();
  std::vector<std::pair<uint64_t, uint64_t>> reports;
  HttpRequest request;
  request.url = server_.Url("/big");
  request.sink = sink;
  request.onProgress = [&](uint64_t received, uint64_t total) { reports.emplace_back(received, total); };
  Fetch f(client_, request);
  ASSERT_TRUE(f.response.ok()) << f.response.errorMessage;
  ASSERT_FALSE(reports.empty());
  // Strictly greater: a report that repeats the same count would fail.
  for (size_t i = 1; i < reports.size(); ++i) EXPECT_GT(reports[i].first, reports[i - 1].first);
  EXPECT_EQ(reports.back().first, 1u << 20);
  EXPECT_EQ(reports.back().second, 1u << 20);
  EXPECT_EQ(sink->text.size(), 1u << 20);
  EXPECT_EQ(sink->text.substr(0, 3), "abc");
  // The sink took the data, so the in-memory body stays empty while bytesReceived still counts all
  // 1048576 bytes.
  EXPECT_EQ(f.response.body, "");
  EXPECT_EQ(f.response.bytesReceived, 1u << 20);
}

// A sink on a full device (/dev/full fails every write with ENOSPC) fails the transfer with that errno.
TEST_F(HttpClientTest, SinkFailureEndsTheTransferWithItsErrno) {
  // The opener returns a descriptor, or a negative errno if opening fails.
  FileWriter::SetOpenerForTests([](const std::filesystem::path&) {
    int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    return fd >= 0 ? fd : -errno;
  });
  FileWriter writer;
  // The path is ignored by the opener above, so no file of that name is created.
  ASSERT_EQ(writer.CreateNew("/unused/by/the/opener"), 0);
  // Reset at once so that no later writer gets the full device; this writer already has its
  // descriptor.
  FileWriter::SetOpenerForTests(nullptr);
  HttpRequest request;
  request.url = server_.Url("/big");
  request.sink = std::make_shared<FileSink>(std::move(writer));
  Fetch f(client_, request);
  EXPECT_EQ(f.response.error, HttpError::SinkFailed);
  EXPECT_EQ(f.response.sinkError, ENOSPC);
  EXPECT_FALSE(f.response.ok());
}

TEST_F(HttpClientTest, InMemoryBodyIsCapped) {
  HttpRequest request;
  request.url = server_.Url("/big");
  request.maxBodyInMemory = 1000;
  Fetch f(client_, request);
  EXPECT_EQ(f.response.error, HttpError::BodyTooLarge);
  // What arrived before the limit may be kept, but never more than the 1000 bytes allowed.
  EXPECT_LE(f.response.body.size(), 1000u);
}

TEST_F(HttpClientTest, RefusedConnectionIsAConnectFailure) {
  int port;
  {
    // Starting a server and letting it go out of scope yields a port that was just free and that
    // nothing listens on now.
    test::LoopbackHttpServer closed;
    closed.Start();
    port = closed.port();
  }
  HttpRequest request;
  request.url = "http://127.0.0.1:" + std::to_string(port) + "/";
  Fetch f(client_, request);
  EXPECT_EQ(f.response.error, HttpError::ConnectFailed) << f.response.errorMessage;
}

TEST_F(HttpClientTest, DestroyingTheClientCancelsWhatRuns) {
  std::atomic<int> completions{0};
  HttpError error = HttpError::None;
  std::shared_ptr<HttpTransfer> transfer;
  {
    // The inner scope destroys the client while the handler is still silent. The variables the
    // callback writes are declared outside it and so outlive the client.
    HttpClient client;
    HttpRequest request;
    request.url = server_.Url("/silent");
    transfer = client.Start(request, [&](HttpResponse& r) {
      error = r.error;
      ++completions;
    });
  }
  // There is no Wait here on purpose: the destructor itself has to see the transfer through to its
  // callback before it returns.
  EXPECT_TRUE(transfer->IsDone());
  EXPECT_EQ(completions.load(), 1);
  EXPECT_EQ(error, HttpError::Cancelled);
}

}  // namespace
}  // namespace gm
