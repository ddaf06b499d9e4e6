/*
 * Exercises the bridge between game code and Java-style natives: calls made by class and method
 * name, messages and work that cross threads, and the parsers and identifier store behind single
 * natives. Where a failure is reported twice, in the result and in the console, both are checked.
 * The tests for messages and timers build an Engine and step it by hand, so that delivery happens
 * at a known frame. The document and page parsers are driven by tables of input and expected
 * output and need no engine.
 */
#include <gtest/gtest.h>

#include <thread>

#include "kit/halvix/core/support/ConsoleCapture.h"
#include "kit/halvix/core/support/TempDir.h"
#include "platform/android/JavaClass.h"
#include "platform/android/JavaObject.h"
#include "platform/android/JavaProxy.h"
#include "platform/android/NativeMessages.h"
#include "platform/android/NativeThread.h"
#include "platform/android/NativeTimers.h"
#include "platform/android/natives/AdvertisingIdNative.h"
#include "platform/android/natives/RemoteValues.h"
#include "platform/android/natives/WebViewPage.h"
#include "platform/core/Engine.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/files/AppFolders.h"

namespace gm::android {
namespace {

TEST(Bridge, UnknownClassesMethodsAndWrongArgumentsAreLoggedFailures) {
  ConsoleCapture console;
  struct Case {
    const char* name;
    std::function<JavaResult()> call;
    const char* logged;
  };
  // Two elements, so index 1 holds the int and index 2 is the first one out of bounds.
  auto list = MakeJavaList({std::string("a"), int32_t{7}});
  const std::vector<Case> cases = {
      {"unknown class", [] { return JavaClass("com.example.Nope").CallStatic("x"); },
       "class 'com.example.Nope' not found"},
      {"unknown static method", [] { return JavaClass("java.util.Locale").CallStatic("nope"); },
       "java.util.Locale has no static method 'nope'"},
      {"unknown method", [&] { return list->Call("clear"); }, "java.util.ArrayList has no method 'clear'"},
      {"unknown field", [&] { return list->Get("length"); }, "has no field 'length'"},
      // An int is not a long, nor a string an object.
      {"wrong kind", [&] { return list->Call("get", {int64_t{0}}); }, "argument 1 should be int, got long"},
      {"wrong count", [&] { return list->Call("size", {true}); }, "expected 0 argument(s), got 1"},
      {"out of range", [&] { return list->Call("get", {int32_t{2}}); }, "index 2 out of bounds for length 2"},
      {"null listener",
       [] {
         return JavaClass("com.halvix.gaid.GoogleAdvertisingId")
             .CallStatic("fetchAdvertisingIdInfo", {std::shared_ptr<JavaProxy>()});
       },
       "should be Proxy, got null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a message left by an earlier case could satisfy the check below.
    console.Clear();
    JavaResult r = c.call();
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.logged), std::string::npos) << r.error;
    EXPECT_TRUE(console.Contains(LogLevel::Error, c.logged));
  }
  // The refused calls must have left the list as it was: element 1 is still 7 and the size is
  // still 2.
  EXPECT_EQ(list->Call("get", {int32_t{1}}).As<int32_t>(), 7);
  EXPECT_EQ(list->Call("size").As<int32_t>(), 2);
  // A proxy callback nobody implements is an error, not a crash.
  JavaProxy proxy("com.example.Listener");
  EXPECT_FALSE(proxy.Invoke("onSomething"));
  EXPECT_TRUE(console.Contains(LogLevel::Error, "does not implement 'onSomething'"));
}

// Accepts one method name and refuses the rest. The false return is what leads to the "has no
// receiver for it" warning for "Pong".
struct Receiver : Component, NativeMessageReceiver {
  std::vector<std::string> got;
  bool OnNativeMessage(std::string_view method, const std::string& argument) override {
    if (method != "Ping") return false;
    got.push_back(argument);
    return true;
  }
};

TEST(Bridge, MessagesReachNamedObjectsOnTheMainThreadAtTheNextPump) {
  Engine engine;
  ConsoleCapture console;
  auto* receiver = SceneObject::Create("listener")->AddComponent<Receiver>();
  // The join means that the three sends are over before the first check, so an empty list there
  // shows that Send queues the message instead of delivering it in place.
  std::thread([] {
    NativeMessages::Send("listener", "Ping", "one");
    NativeMessages::Send("missing", "Ping", "two");
    NativeMessages::Send("listener", "Pong", "three");
  }).join();
  EXPECT_TRUE(receiver->got.empty());
  // One step handles the three messages: "one" is received, while the unknown object and the
  // refused method each end in a warning.
  engine.Step();
  EXPECT_EQ(receiver->got, (std::vector<std::string>{"one"}));
  EXPECT_TRUE(console.Contains(LogLevel::Warning, "no object named 'missing'"));
  EXPECT_TRUE(console.Contains(LogLevel::Warning, "'listener' has no receiver for it"));
}

TEST(Bridge, NativeWorkRunsOffTheMainThreadAndTimersOnUnscaledTime) {
  Engine engine;
  // Starts as true, so the test also fails if the posted work never runs.
  bool onMain = true;
  NativeThread::Post([&] { onMain = MainThreadQueue::IsMainThread(); });
  // The work writes to a local by reference, so it has to be finished before that local is read.
  NativeThread::Drain();
  EXPECT_FALSE(onMain);
  // Paused game time does not hold the natives' delays back.
  Time::setTimeScale(0);
  std::vector<double> fired;
  NativeTimers::After(0.5, [&] { fired.push_back(Time::Current().unscaledTime); });
  // Due before the other timer and pushes -1, so a cancel without effect would show up as a second
  // entry.
  const uint64_t cancelled = NativeTimers::After(0.2, [&] { fired.push_back(-1); });
  NativeTimers::Cancel(cancelled);
  // 60 steps at 60 frames per second make one second, well past the 0.5 s delay.
  for (int i = 0; i < 60; ++i) engine.Step();
  ASSERT_EQ(fired.size(), 1u);
  // A timer can fire only when a frame runs, so one frame length (1/60 s) of difference is
  // allowed, plus rounding.
  EXPECT_NEAR(fired[0], 0.5, 1.0 / 60 + 1e-6);
  EXPECT_EQ(Time::time(), 0);
}

TEST(RemoteValuesDocument, OneObjectOfKeyToTextOrNothing) {
  struct Case {
    const char* text;
    bool ok;
    RemoteValues::Entries entries;
    const char* why;
  };
  // Numbers and booleans are accepted and kept as text, so 60 becomes "60". Null and nested values
  // are refused, and one bad entry refuses the whole document.
  const std::vector<Case> cases = {
      {R"({"A": "1", "B": "x y"})", true, {{"A", "1"}, {"B", "x y"}}, ""},
      {R"({"N": 60, "F": 0.5, "T": true})", true, {{"F", "0.5"}, {"N", "60"}, {"T", "true"}}, ""},
      {"{}", true, {}, ""},
      {"", false, {}, "not JSON"},
      {"<html>500</html>", false, {}, "not JSON"},
      {R"(["A", "B"])", false, {}, "not a JSON object"},
      {R"({"A": null})", false, {}, "'A' is not a string"},
      {R"({"A": ["x"]})", false, {}, "'A' is not a string"},
      {R"({"": "x"})", false, {}, "a key is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The leftover entry shows that Parse replaces what the map held, and that a failure leaves it
    // empty instead of stale.
    RemoteValues::Entries out{{"stale", "value"}};
    std::string why;
    EXPECT_EQ(RemoteValues::Parse(c.text, out, why), c.ok);
    EXPECT_EQ(out, c.entries);
    // An empty c.why is found in any string, so the accepted rows demand nothing of the message.
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
  }
  std::string big(RemoteValues::kMaxBytes + 1, ' ');
  RemoteValues::Entries out;
  std::string why;
  EXPECT_FALSE(RemoteValues::Parse(big, out, why));
}

TEST(AdvertisingIdentifier, OneRandomIdentifierPerInstallKeptInThePersistentFolder) {
  // Two folders play two installs: going back to the same folder gives the same identifier,
  // another folder gives a new one.
  TempDir a, b;
  Engine engine;
  ConsoleCapture console;
  std::string why;
  AppFolders::SetPersistent(a.path());
  const std::string first = AdvertisingIdNative::ReadOrCreate(why);
  EXPECT_TRUE(AdvertisingIdNative::IsWellFormed(first)) << first;
  // A random (version 4, RFC variant) identifier.
  EXPECT_EQ(first[14], '4') << first;
  EXPECT_NE(std::string("89ab").find(first[19]), std::string::npos) << first;
  EXPECT_EQ(AdvertisingIdNative::ReadOrCreate(why), first);
  AppFolders::SetPersistent(b.path());
  EXPECT_NE(AdvertisingIdNative::ReadOrCreate(why), first);
  // A damaged file is replaced by a fresh identifier.
  a.Write(AdvertisingIdNative::FileName, "not an id\n");
  AppFolders::SetPersistent(a.path());
  const std::string fresh = AdvertisingIdNative::ReadOrCreate(why);
  EXPECT_TRUE(AdvertisingIdNative::IsWellFormed(fresh));
  EXPECT_NE(fresh, first);
  EXPECT_TRUE(console.Contains(LogLevel::Warning, "stored identifier is damaged"));
  // In order: empty, last group one digit short, upper case digits, and a letter where the first
  // dash belongs.
  for (const char* bad : {"", "0f8fad5b-d9cb-469f-a165-70867728950", "0F8FAD5B-D9CB-469F-A165-70867728950E",
                          "0f8fad5bxd9cb-469f-a165-70867728950e"})
    EXPECT_FALSE(AdvertisingIdNative::IsWellFormed(bad)) << bad;
  // The folder is set through a static call, so it is put back before other tests run in this
  // process.
  AppFolders::Reset();
}

}  // namespace
}  // namespace gm::android

namespace gm::android {
namespace {

TEST(WebViewPageTest, TakesTheGameNameFromThePageTitleAndTheCreativeFromTheContent) {
  struct Case {
    const char* html;
    const char* name;
  } cases[] = {
      {"<html><head><title>Rust Bucket</title></head></html>", "Rust Bucket"},
      {"<TITLE lang=en>\n  Tom &amp; Jerry&#39;s   &lt;Garage&gt;\t</Title>", "Tom & Jerry's <Garage>"},
      {"<title>unterminated", ""},
      {"<p>no title</p>", ""},
      {"<title", ""},
      {"", ""},
  };
  // Tag names match in any case and may carry attributes, entities are decoded, and runs of white
  // space become one space with the ends trimmed. A title that is missing or never closed gives an
  // empty name.
  for (auto c : cases) EXPECT_EQ(WebViewPage::TitleOf(c.html), c.name) << c.html;
  // A long name is cut at its bound, never inside a UTF-8 sequence.
  std::string longName = "<title>" + std::string(79, 'a') + "\xc3\xa9" + "tail</title>";
  // The two-byte character starts at byte 80, so a cut after 80 bytes would split it. It is
  // dropped whole, which leaves the 79 letters.
  EXPECT_EQ(WebViewPage::TitleOf(longName), std::string(79, 'a'));
  struct Content {
    const char* json;
    const char* path;
  } contents[] = {{R"({"$asset_path_0$":"/c/video.mp4"})", "/c/video.mp4"},
                  {R"({"$asset_path_0$":7})", ""},
                  {R"(["$asset_path_0$"])", ""},
                  {"not json", ""}};
  // The path is taken only from a string value in an object. A number, an array or text that is
  // not JSON gives an empty path.
  for (auto c : contents) EXPECT_EQ(WebViewPage::AssetPathOf(c.json), c.path) << c.json;
}

}  // namespace
}  // namespace gm::android
