/*
 * Runs HTTP transfers on one network thread per client, each as a heap-allocated Job that
 * libcurl's callbacks fill in. Start puts a Job on the incoming list under the mutex and wakes the
 * thread; Run takes the list, lets Begin add the transfers to the multi handle, then alternates
 * between driving them and checking for cancels and stalls. A started transfer ends in
 * Impl::Finish, one that never gets that far in Begin or Start, and all three close the sink
 * before Complete calls the completion callback. Destruction sets the stop flag, wakes the thread
 * and joins it.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <cstring>

#include <algorithm>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Console.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/net/HttpUrl.h"

namespace gm {

namespace {

using Clock = std::chrono::steady_clock;

thread_local bool onNetworkThread = false;

constexpr const char* kUserAgent = "Gearmend/0.1";
constexpr const char* kAllowedProtocols = "http,https";
constexpr long kBufferSize = 128 * 1024;

// libcurl's global set-up has to come before its other calls, so Impl runs this before creating
// its multi handle; the once flag lets several clients share it.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

bool HasLineBreakOrNul(std::string_view s) {
  // The length 3 is given explicitly because a view built from the bare literal would stop at its
  // NUL and never look for one.
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// One transfer with everything libcurl points into: the error buffer, the request body and the
// header list must outlive their use by the easy handle. It is held by unique_ptr, so moving it
// between lists leaves the addresses set in Configure valid.
struct Job {
  std::shared_ptr<HttpTransfer> handle;
  HttpRequest request;
  HttpResponse response;
  HttpClient::Completion done;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  Clock::time_point lastActivity;
  curl_off_t lastDown = -1;
  curl_off_t lastUp = -1;
  int currentStatus = 0;  // of the answer whose headers and body are arriving now
  bool overflow = false;
  bool finished = false;

  ~Job() {
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headerList);
  }
  void Touch() { lastActivity = Clock::now(); }
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  Job& j = *static_cast<Job*>(user);
  size_t length = size * count;
  j.Touch();
  if (j.request.sink && j.currentStatus >= 200 && j.currentStatus < 300) {
    if (int error = j.request.sink->Write(data, length)) {
      j.response.sinkError = error;
      return 0;  // anything but length aborts the transfer
    }
  } else {
    // Checked before appending, so the body never passes the limit: with a limit of 100 and 90
    // bytes held, a chunk of 10 fits and one of 11 aborts the transfer.
    if (j.response.body.size() + length > j.request.maxBodyInMemory) {
      j.overflow = true;
      return 0;
    }
    j.response.body.append(data, length);
  }
  j.response.bytesReceived += length;
  return length;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  Job& j = *static_cast<Job*>(user);
  size_t length = size * count;
  j.Touch();
  std::string_view line = Trim(std::string_view(data, length));
  HttpResponse& r = j.response;
  if (line.starts_with("HTTP/")) {
    // A new answer (after a redirect or an interim 1xx): only the last one's headers and body are kept.
    r.headers.clear();
    r.body.clear();
    r.reason.clear();
    j.currentStatus = 0;
    size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      std::string_view rest = line.substr(space + 1);
      // For "HTTP/1.1 404 Not Found" rest is "404 Not Found", the loop stops at i = 3 with code
      // 404, and the reason becomes "Not Found". Fewer than three digits leave currentStatus at 0,
      // and the body then goes to memory, not to the sink.
      size_t i = 0;
      int code = 0;
      while (i < rest.size() && i < 3 && rest[i] >= '0' && rest[i] <= '9')
        code = code * 10 + (rest[i++] - '0');
      if (i == 3) j.currentStatus = code;
      r.reason = std::string(Trim(rest.substr(i)));
    }
  } else if (!line.empty()) {
    // The raw first byte is tested because Trim has already removed the leading blank from line.
    if ((data[0] == ' ' || data[0] == '\t') && !r.headers.empty()) {
      r.headers.back().second += " ";
      r.headers.back().second += line;  // obsolete folded continuation
    } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
      r.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                             std::string(Trim(line.substr(colon + 1))));
    }
  }
  return length;
}

// libcurl calls this regularly even when nothing moves, so activity is recorded only when a
// counter differs from the last one seen; touching on each call would keep a dead connection from
// ever reaching its stall deadline.
int OnProgress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t, curl_off_t upNow) {
  Job& j = *static_cast<Job*>(user);
  if (upNow != j.lastUp) {
    j.lastUp = upNow;
    j.Touch();
  }
  if (downNow != j.lastDown) {
    j.lastDown = downNow;
    j.Touch();
    if (j.request.onProgress) {
      try {
        j.request.onProgress(static_cast<uint64_t>(downNow),
                             static_cast<uint64_t>(std::max<curl_off_t>(0, downTotal)));
      } catch (const std::exception& e) {
        Console::Error(std::string("net: progress callback threw: ") + e.what());
      } catch (...) {
        Console::Error("net: progress callback threw");
      }
    }
  }
  return 0;
}

// A write error alone does not tell the cause, so the marks OnBody left in the job are consulted;
// codes not listed become TransferFailed.
HttpError Classify(CURLcode code, const Job& j) {
  switch (code) {
    case CURLE_OK:
      return HttpError::None;
    case CURLE_WRITE_ERROR:
      if (j.response.sinkError) return HttpError::SinkFailed;
      if (j.overflow) return HttpError::BodyTooLarge;
      return HttpError::TransferFailed;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpError::TimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return HttpError::ConnectFailed;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return HttpError::UnsupportedProtocol;
    case CURLE_URL_MALFORMAT:
      return HttpError::InvalidRequest;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
      return HttpError::TlsFailed;
    default:
      return HttpError::TransferFailed;
  }
}

}  // namespace

// State shared between callers and the network thread. The thread alone drives the transfers and
// owns active, which therefore needs no lock.
struct HttpClient::Impl {
  std::mutex mutex;
  std::vector<std::unique_ptr<Job>> incoming;  // under mutex
  bool stopping = false;                       // under mutex
  CURLM* multi = nullptr;
  std::thread thread;
  std::vector<std::unique_ptr<Job>> active;  // network thread only

  Impl() {
    GlobalInit();
    multi = curl_multi_init();
  }
  ~Impl() {
    if (multi) curl_multi_cleanup(multi);
  }

  // curl_multi_wakeup may be called from any thread. A wake sent while the loop is busy is not
  // lost: it makes the next curl_multi_poll return at once.
  void Wake() {
    if (multi) curl_multi_wakeup(multi);
  }

  // Last step of every transfer. The callback runs before MarkDone, so a thread released from Wait
  // sees its effects; an exception that escaped would skip MarkDone and leave waiters blocked.
  static void Complete(Job& j) {
    j.finished = true;
    if (j.done) {
      try {
        j.done(j.response);
      } catch (const std::exception& e) {
        Console::Error(std::string("net: completion callback threw: ") + e.what());
      } catch (...) {
        Console::Error("net: completion callback threw");
      }
    }
    j.handle->MarkDone();
  }

  static void Fail(Job& j, HttpError error, std::string message) {
    j.response.error = error;
    j.response.errorMessage = std::move(message);
  }

  // Ends a transfer that is in the multi handle: code is libcurl's result, or forced is set by the loop.
  void Finish(Job& j, CURLcode code, HttpError forced = HttpError::None, std::string forcedMessage = {}) {
    // Removed first, so no callback can reach the job or its sink again. The easy handle itself
    // lives until the Job is destroyed, which keeps the queries below valid.
    curl_multi_remove_handle(multi, j.easy);
    HttpResponse& r = j.response;
    long status = 0;
    if (curl_easy_getinfo(j.easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status > 0)
      r.status = static_cast<int>(status);
    else
      r.status = j.currentStatus;
    char* url = nullptr;
    if (curl_easy_getinfo(j.easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) r.effectiveUrl = url;
    long redirects = 0;
    if (curl_easy_getinfo(j.easy, CURLINFO_REDIRECT_COUNT, &redirects) == CURLE_OK)
      r.redirects = static_cast<int>(redirects);
    if (forced != HttpError::None) {
      Fail(j, forced, std::move(forcedMessage));
    } else if (code != CURLE_OK) {
      HttpError error = Classify(code, j);
      std::string message = j.errorBuffer[0] ? std::string(j.errorBuffer) : curl_easy_strerror(code);
      if (error == HttpError::SinkFailed)
        message = "Writing the body failed: " + std::string(std::strerror(r.sinkError));
      else if (error == HttpError::BodyTooLarge)
        message = "The answer is larger than " + std::to_string(j.request.maxBodyInMemory) + " bytes.";
      Fail(j, error, std::move(message));
    }
    // The sink is closed on every outcome, but its error counts only for a 2xx answer that had
    // otherwise succeeded; an earlier error is kept as the cause.
    if (j.request.sink) {
      int error = j.request.sink->Finish();
      if (error && r.error == HttpError::None && j.currentStatus >= 200 && j.currentStatus < 300) {
        r.sinkError = error;
        Fail(j, HttpError::SinkFailed, "Writing the body failed: " + std::string(std::strerror(error)));
      }
    }
    Complete(j);
  }

  // Sets the transfer up; false (with the error filled in) when the request is refused before any I/O.
  bool Configure(Job& j) {
    const HttpRequest& q = j.request;
    if (!HttpUrl::IsAllowed(q.url)) {
      std::string scheme = HttpUrl::Scheme(q.url);
      Fail(j, HttpError::InvalidRequest,
           scheme.empty() ? "Not an absolute URL: \"" + q.url + "\"."
                          : "Only http and https URLs are fetched, not " + scheme + ".");
      return false;
    }
    for (const auto& [name, value] : q.headers) {
      // A line break would let a name or value start another header line, and a NUL would cut the
      // line short at c_str.
      if (name.empty() || name.find(':') != std::string::npos || HasLineBreakOrNul(name) ||
          HasLineBreakOrNul(value)) {
        Fail(j, HttpError::InvalidRequest, "Refused request header \"" + name + "\".");
        return false;
      }
      // libcurl takes "Name:" without a value as an order to drop that header; "Name;" is its
      // notation for sending one that is empty.
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      j.headerList = curl_slist_append(j.headerList, line.c_str());
    }
    j.easy = curl_easy_init();
    if (!j.easy) {
      Fail(j, HttpError::TransferFailed, "Could not create a transfer.");
      return false;
    }
    CURL* e = j.easy;
    curl_easy_setopt(e, CURLOPT_PRIVATE, &j);
    curl_easy_setopt(e, CURLOPT_URL, q.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Loopback never goes through a proxy, whatever the environment says.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, q.followRedirects ? 1L : 0L);
    // Negative counts are raised to 0 because libcurl reads -1 as unlimited.
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(0, q.maxRedirects)));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max<int64_t>(0, q.connectTimeout.count())));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<int64_t>(0, q.totalTimeout.count())));
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, j.errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &j);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &j);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &j);
    // OnProgress is called only when this is 0; without it, uploaded bytes would not count as
    // activity for the stall check.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kBufferSize);
    curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent);
    if (j.headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, j.headerList);
    switch (q.method) {
      case HttpMethod::Get:
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        break;
      case HttpMethod::Head:
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        break;
      case HttpMethod::Post:
      case HttpMethod::Put:
        // libcurl does not copy POSTFIELDS but reads the body held in the Job. The explicit size
        // lets it contain NUL bytes.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(q.body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, q.body.data());
        if (q.method == HttpMethod::Put) curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
        break;
      case HttpMethod::Delete:
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    }
    return true;
  }

  // Takes a job from the queue to the multi handle. On success active owns it; otherwise it ends
  // here, with the sink closed and the callback called, and is destroyed on return.
  void Begin(std::unique_ptr<Job> job) {
    Job& j = *job;
    if (j.handle->CancelRequested()) {
      Fail(j, HttpError::Cancelled, "The transfer was cancelled.");
    } else if (Configure(j)) {
      j.Touch();
      if (curl_multi_add_handle(multi, j.easy) == CURLM_OK) {
        active.push_back(std::move(job));
        return;
      }
      Fail(j, HttpError::TransferFailed, "Could not start the transfer.");
    }
    if (j.request.sink) j.request.sink->Finish();
    Complete(j);
  }

  void Run() {
    onNetworkThread = true;
    for (;;) {
      std::vector<std::unique_ptr<Job>> fresh;
      bool stop;
      {
        // The list and the stop flag are read under one lock, so no job can be queued after the
        // stop has been seen. The lock is released before any callback runs, which lets a callback
        // call Start.
        std::lock_guard lock(mutex);
        fresh.swap(incoming);
        stop = stopping;
      }
      for (auto& job : fresh) Begin(std::move(job));
      if (stop) {
        for (auto& job : active) Finish(*job, CURLE_OK, HttpError::Cancelled, "The HTTP client shut down.");
        active.clear();
        return;
      }

      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        Job* j = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&j));
        // The result is passed by value: Finish removes the handle from multi, after which message
        // must not be read.
        if (j && !j->finished) Finish(*j, message->data.result);
      }

      // Cancels and stalls; the wait below ends no later than the nearest stall deadline.
      Clock::time_point now = Clock::now();
      // The wait is one second at most. With a 60000 ms stall limit and the last byte 59700 ms
      // ago, it shrinks to 300 ms.
      Clock::duration wait = std::chrono::seconds(1);
      for (auto& job : active) {
        Job& j = *job;
        if (j.finished) continue;
        if (j.handle->CancelRequested()) {
          Finish(j, CURLE_OK, HttpError::Cancelled, "The transfer was cancelled.");
        } else if (j.request.stallTimeout.count() > 0) {
          Clock::time_point deadline = j.lastActivity + j.request.stallTimeout;
          if (now >= deadline)
            Finish(j, CURLE_OK, HttpError::TimedOut,
                   "Nothing received for " + std::to_string(j.request.stallTimeout.count()) + " ms.");
          else
            wait = std::min(wait, deadline - now);
        }
      }
      // Erased only after both loops, so active does not change while they walk it. Destroying the
      // Job here frees its easy handle, by now removed from multi.
      std::erase_if(active, [](const std::unique_ptr<Job>& j) { return j->finished; });

      // Rounded up and kept at 1 or more: a remaining 0.4 ms cut to 0 would make the poll return
      // at once and the loop spin until the deadline.
      auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
      curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::max<int64_t>(1, ms)), nullptr);
    }
  }
};

HttpClient::HttpClient() : impl_(std::make_shared<Impl>()) {
  impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
}

// Must not run on the client's own network thread, which cannot join itself. The wake spares
// waiting for the current poll to time out.
HttpClient::~HttpClient() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->Wake();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::shared_ptr<HttpTransfer> HttpClient::Start(HttpRequest request, Completion done) {
  // Handles may outlive the client, so they hold it weakly; a Cancel after its destruction then
  // finds nothing to wake.
  std::weak_ptr<Impl> weak = impl_;
  auto handle = std::make_shared<HttpTransfer>([weak] {
    if (auto impl = weak.lock()) impl->Wake();
  });
  auto job = std::make_unique<Job>();
  job->handle = handle;
  job->request = std::move(request);
  job->done = std::move(done);
  {
    std::lock_guard lock(impl_->mutex);
    if (!impl_->stopping) {
      impl_->incoming.push_back(std::move(job));
    }
  }
  // job is still set only when the client was stopping, since the move into incoming empties it.
  // It is then completed here, outside the lock, as the callback may call Start again.
  if (job) {
    Impl::Fail(*job, HttpError::Cancelled, "The HTTP client shut down.");
    if (job->request.sink) job->request.sink->Finish();
    Impl::Complete(*job);
  } else {
    impl_->Wake();
  }
  return handle;
}

HttpClient& HttpClient::Shared() {
  // Completions post to the main-thread queue; made first, it is destroyed after the client has joined its
  // thread at exit, so a transfer ending then never posts into a destroyed queue.
  MainThreadQueue::Engine();
  static HttpClient client;
  return client;
}

bool HttpClient::IsNetworkThread() {
  return onNetworkThread;
}

}  // namespace gm
