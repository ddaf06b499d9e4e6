/*
 * Logs GET and POST requests and answers them from a script kept for each path. The handler made
 * in the constructor stores the request, appends it to the log file if one is set, then gets an
 * answer from Next and sends, stalls or trickles it. Script and LoadScript fill scripts_, while
 * served_ counts how many answers each path has used. One mutex guards these maps, the request
 * list and the file name, and it is not held while an answer waits.
 */
#include "tools/quoll_server/QuollServer.h"

#include <httplib.h>

#include <chrono>
#include <fstream>

#include "platform/json/Json.h"

namespace gm::tools {

namespace {

std::string ReplaceBase(std::string text, const std::string& base) {
  static constexpr std::string_view key = "{base}";
  // The search goes on behind the inserted address, so replaced text is not scanned again.
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + base.size()))
    text.replace(at, key.size(), base);
  return text;
}

}  // namespace

std::string QuollServer::Request::Header(std::string_view name) const {
  // Names are compared without regard to case. The size check comes first because std::equal reads
  // as many characters from name as k has. The first match wins; without one the result is empty.
  for (const auto& [k, v] : headers)
    if (k.size() == name.size() && std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) {
          return std::tolower(a) == std::tolower(b);
        }))
      return v;
  return {};
}

// Stalled and trickling answers hold their threads; several may be open at once.
QuollServer::QuollServer() : LoopbackServer(8) {
  auto handle = [this](const httplib::Request& req, httplib::Response& res) {
    Request logged{req.method, req.path, {}, req.body, {}};
    // Rebuilt from the parsed parameters, whose values are already decoded and are not encoded
    // again: "?a=x%20y" is logged as "a=x y".
    for (const auto& [k, v] : req.params) logged.query += (logged.query.empty() ? "" : "&") + k + "=" + v;
    for (const auto& [k, v] : req.headers) logged.headers.emplace_back(k, v);
    std::string file;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(logged);
      file = logFile_;
    }
    if (!file.empty()) {
      gm::Json line = {
          {"method", logged.method}, {"path", logged.path}, {"query", logged.query}, {"body", logged.body}};
      // Taken again for the write, so lines from parallel requests do not mix. The temporary
      // stream closes at the end of the statement, which puts the line in the file at once.
      std::lock_guard lock(mutex_);
      std::ofstream(file, std::ios::app) << line.dump() << "\n";
    }
    Answer a = Next(req.path, req.method);
    if (a.stall) {
      // The wait ends at Stop or after 60 seconds, whichever comes first; both lead to the 503.
      WaitForStop(std::chrono::seconds(60));
      res.status = 503;
      return;
    }
    if (a.trickle) {
      res.status = 200;
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        // The wait doubles as the 100 ms timer: a timeout sends the next byte, and a stop returns
        // false, which makes the library break off the body.
        if (WaitForStop(std::chrono::milliseconds(100))) return false;
        return sink.write(".", 1);
      });
      return;
    }
    // Read for each request, since the port is known only after Start.
    const std::string base = Url();
    res.status = a.status;
    for (const auto& [k, v] : a.headers) res.set_header(k, ReplaceBase(v, base));
    if (!a.body.empty()) res.set_content(ReplaceBase(a.body, base), a.contentType);
  };
  http().Get(".*", handle);
  http().Post(".*", handle);
}

QuollServer::~QuollServer() {
  Stop();
}

void QuollServer::Script(std::string path, std::vector<Answer> answers) {
  std::lock_guard lock(mutex_);
  // Resets the count so that the new script begins at its first answer; it must come before path
  // is moved from.
  served_.erase(path);
  scripts_[std::move(path)] = std::move(answers);
}

bool QuollServer::LoadScript(std::string_view text, std::string& error) {
  // With exceptions off, a syntax error gives a discarded value instead of a throw.
  gm::Json json = gm::Json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    error = "the script is not a JSON object of path to answers";
    return false;
  }
  for (auto it = json.begin(); it != json.end(); ++it) {
    if (!it->is_array() || it->empty()) {
      error = "\"" + it.key() + "\": a list of answers is expected";
      return false;
    }
    std::vector<Answer> answers;
    for (const gm::Json& a : *it) {
      if (!a.is_object()) {
        error = "\"" + it.key() + "\": each answer is an object";
        return false;
      }
      Answer answer;
      answer.status = a.value("status", 200);
      // A string is sent as it stands; other JSON is written out as text, so {"a": 1} goes out as
      // {"a":1}.
      if (auto b = a.find("body"); b != a.end())
        answer.body = b->is_string() ? b->get<std::string>() : b->dump();
      answer.contentType = a.value("content_type", std::string("application/json"));
      answer.stall = a.value("stall", false);
      answer.trickle = a.value("trickle", false);
      if (auto h = a.find("headers"); h != a.end() && h->is_object())
        for (auto hv = h->begin(); hv != h->end(); ++hv)
          if (hv->is_string()) answer.headers.emplace_back(hv.key(), hv->get<std::string>());
      answers.push_back(std::move(answer));
    }
    Script(it.key(), std::move(answers));
  }
  return true;
}

void QuollServer::LogTo(std::string file) {
  std::lock_guard lock(mutex_);
  logFile_ = std::move(file);
}

QuollServer::Answer QuollServer::Next(const std::string& path, const std::string& method) {
  std::lock_guard lock(mutex_);
  auto it = scripts_.find(path);
  if (it == scripts_.end() || it->second.empty()) {
    Answer a;
    a.status = method == "POST" && path == "/api/event" ? 200 : 404;
    return a;
  }
  // A new path starts at 0. With two answers, n = 0, 1, 2 picks index 0, 1, 1, so the last one
  // repeats. The list is not empty here, so size() - 1 cannot wrap.
  size_t& n = served_[path];
  Answer a = it->second[std::min(n, it->second.size() - 1)];
  ++n;
  return a;
}

std::string QuollServer::Url(std::string_view path) const {
  return BaseUrl() + std::string(path);
}

std::vector<QuollServer::Request> QuollServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<QuollServer::Request> QuollServer::Requests(std::string_view path) const {
  std::lock_guard lock(mutex_);
  std::vector<Request> out;
  for (const auto& r : requests_)
    if (r.path == path) out.push_back(r);
  return out;
}

}  // namespace gm::tools
