#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "kit/halvix/core/Core.h"
#include "kit/halvix/core/Log.h"
#include "platform/core/Engine.h"
#include "platform/files/AppFolders.h"
#include "platform/prefs/PreferenceStore.h"
#include "support/ConsoleCapture.h"
#include "support/TempDir.h"

// The logger is built once per process and never torn down, so each case runs in a fresh copy of this
// program (the thread-safe death-test style starts the binary again) and reports through its exit code.
namespace Halvix {
namespace {

enum Outcome { Seen = 0, Missed = 1, AlreadyBuilt = 3 };

// Runs body in a process whose logger was never built; exits with body's outcome.
void InFreshProcess(const std::function<Outcome()>& body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(Log::IsCreated() ? AlreadyBuilt : body()), ::testing::ExitedWithCode(Seen), "");
}

TEST(LogStartupTest, WarningsRaisedWhileTheLoggerIsBuiltReachTheConsole) {
  InFreshProcess([] {
    gm::Engine engine;
    TempDir assets;
    // The logger reads its node while it is being built: a node that does not fit warns from inside the
    // build.
    assets.Write("Core/config.json", R"({"logger": {"customCategories": 5}})");
    gm::AppFolders::SetAssets(assets.path());
    ConsoleCapture console;
    Log::Instance();
    return console.Contains(gm::LogLevel::Warning, "Configuration node 'logger' has values that do not fit")
               ? Seen
               : Missed;
  });
}

TEST(LogStartupTest, TheLoggerIsUpBeforeTheCoreAnnouncesItsStart) {
  InFreshProcess([] {
    gm::Engine engine;
    TempDir data;
    gm::AppFolders::SetPersistent(data.path());
    gm::AppFolders::SetAssets(data.path());
    ConsoleCapture console;
    // Listeners may start worker threads that log; the logger must not be built by one of those.
    bool builtWhenAnnounced = false;
    Core::WillInitialize.Subscribe([&] { builtWhenAnnounced = Log::IsCreated(); });
    bool ok = false;
    Core::Initialize([&](bool result) { ok = result; });
    gm::PreferenceStore::Close();
    return ok && builtWhenAnnounced ? Seen : Missed;
  });
}

}  // namespace
}  // namespace Halvix
