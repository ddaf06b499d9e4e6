#include "kit/plinth/ConnectivityProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/settings/Settings.h"
#include "support/LoopbackHttpServer.h"

namespace Tarnwick::test {
namespace {

// The probe's page decides: an answer that is not an error means online; an error status, no page set or
// no server there means offline. The answer comes on the main thread in a later frame.
TEST(ConnectivityProbeTest, ThePageOfTheSettingsTellsOnlineFromOffline) {
  gm::test::LoopbackHttpServer server;
  int hits = 0;
  server.server().Get("/page", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.set_content("<html>hello</html>", "text/html");
  });
  server.server().Get("/moved", [](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_header("Location", "/page");
  });
  server.server().Get("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
  server.Start();
  gm::test::LoopbackHttpServer gone;
  gone.Start();
  const std::string goneUrl = gone.Url("/page");
  gone.Stop();
  struct Case {
    const char* name;
    std::string settings;
    bool online;
  } cases[] = {
      {"a page", R"({"servers": {"connectivity_probe": ")" + server.Url("/page") + R"("}})", true},
      {"a redirect", R"({"servers": {"connectivity_probe": ")" + server.Url("/moved") + R"("}})", true},
      {"an error status", R"({"servers": {"connectivity_probe": ")" + server.Url("/broken") + R"("}})",
       false},
      {"nothing there", R"({"servers": {"connectivity_probe": ")" + goneUrl + R"("}})", false},
      {"no page set", "{}", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gm::Engine engine;
    std::string error;
    ASSERT_TRUE(gm::Settings::LoadText(c.settings, error)) << error;
    std::optional<bool> answer;
    ConnectivityProbe::Check([&](bool online) { answer = online; });
    EXPECT_FALSE(answer.has_value());  // never before the next frame
    for (int i = 0; i < 2000 && !answer; ++i) {
      engine.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, c.online);
  }
  EXPECT_EQ(hits, 1);  // the redirect is not followed

  // An answer for a run that has ended reaches nobody.
  bool called = false;
  {
    gm::Engine engine;
    std::string error;
    ASSERT_TRUE(gm::Settings::LoadText(
        R"({"servers": {"connectivity_probe": ")" + server.Url("/page") + R"("}})", error));
    ConnectivityProbe::Check([&](bool) { called = true; });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  gm::Engine next;
  for (int i = 0; i < 10; ++i) next.Step();
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace Tarnwick::test
