/*
 * Connects the bridge's analytics and crash-report calls to one AnalyticsBackend, keeping the two
 * apart by the source passed along. Static calls check their arguments, look up the backend and
 * hand over the values at once. The client object from getInstance holds the listener, and
 * getAppInstanceId answers it through the natives' thread. A listener must therefore be set before
 * the id is requested.
 */
#include "platform/android/natives/AnalyticsNative.h"

#include "platform/android/JavaClass.h"
#include "platform/android/JavaProxy.h"
#include "platform/android/NativeThread.h"
#include "platform/android/NativeTimers.h"
#include "platform/core/StaticRegistry.h"
#include "platform/sdk/AnalyticsBackend.h"

namespace gm::android {

namespace {
using Source = AnalyticsBackend::Source;

// Guards the shared pointer below; the listener inside the object has a mutex of its own.
std::mutex instanceMutex;
std::shared_ptr<AnalyticsNative> instance;
// Dropping the client also drops its hold on the listener, so the next run's getInstance returns a
// fresh one without a listener.
const bool registered = StaticRegistry::Register([] {
  std::lock_guard lock(instanceMutex);
  instance.reset();
});

// A bridge value as JSON; objects and proxies have no place in a report and are refused.
bool ToJson(const JavaValue& v, Json& out) {
  // A null value is reported as an empty string rather than refused.
  if (std::holds_alternative<std::monostate>(v))
    out = "";
  else if (auto b = JavaAs<bool>(v))
    out = *b;
  else if (auto i = JavaAs<int32_t>(v))
    out = *i;
  else if (auto l = JavaAs<int64_t>(v))
    out = *l;
  else if (auto d = JavaAs<double>(v))
    out = *d;
  else if (auto s = JavaAs<std::string>(v))
    out = *s;
  else
    return false;
  return true;
}

JavaResult Take(bool taken) {
  return JavaResult::Ok(taken);
}

// Takes a name alone or a name with a bundle. Each bundle entry is read through the bridge as an
// object with a key and a value. An entry that is not an object, has no string key or holds an
// unsupported value is skipped, and the event is still sent with the rest. When a key occurs
// twice, the later entry wins.
JavaResult LogEvent(const JavaArgs& args) {
  std::string why;
  Json parameters = Json::object();
  if (args.size() == 2) {
    if (!JavaArgsMatch<std::string, std::shared_ptr<JavaObject>>(args, why)) return JavaResult::Fail(why);
    auto bundle = std::get<std::shared_ptr<JavaObject>>(args[1]);
    // An answer that is not an int counts as size 0, which gives an event without parameters.
    const int32_t size = bundle->Call("size").As<int32_t>().value_or(0);
    for (int32_t i = 0; i < size; ++i) {
      auto entry = bundle->Call("get", {i}).As<std::shared_ptr<JavaObject>>();
      if (!entry) continue;
      auto key = (*entry)->Get("key").As<std::string>();
      auto value = (*entry)->Get("value");
      Json j;
      if (key && value.ok && ToJson(value.value, j)) parameters[*key] = j;
    }
  } else if (!JavaArgsMatch<std::string>(args, why)) {
    return JavaResult::Fail(why);
  }
  AnalyticsBackend* backend = AnalyticsBackend::Find();
  // Without a backend the answer is false, not a failure, so the caller sees the event as not
  // taken.
  return Take(backend && backend->Add(Source::Analytics, "event", std::get<std::string>(args[0]),
                                      std::move(parameters)));
}

// Wraps a setter in the shared steps: check the arguments against Ts, find the backend, run the
// body. Since the check comes first, bodies can read their arguments by index and type. Without a
// backend the call does nothing and still succeeds, unlike logEvent, which reports whether the
// event was taken.
template <class... Ts, class F>
JavaClass::StaticMethod Static(F body) {
  return [body](const JavaArgs& args) {
    std::string why;
    if (!JavaArgsMatch<Ts...>(args, why)) return JavaResult::Fail(why);
    AnalyticsBackend* backend = AnalyticsBackend::Find();
    if (backend) body(*backend, args);
    return JavaResult::Ok();
  };
}
}  // namespace

void AnalyticsNative::Register() {
  JavaClass::Define(ClassName, "logEvent", LogEvent);
  // Switches the analytics source alone; crash reports have their own switch in
  // setCrashlyticsCollectionEnabled.
  JavaClass::Define(ClassName, "setConsent", Static<bool>([](AnalyticsBackend& b, const JavaArgs& a) {
                      b.SetCollection(Source::Analytics, std::get<bool>(a[0]));
                    }));
  JavaClass::Define(ClassName, "setUserId", Static<std::string>([](AnalyticsBackend& b, const JavaArgs& a) {
                      b.SetState(Source::Analytics, "user_id", "user_id", std::get<std::string>(a[0]));
                    }));
  JavaClass::Define(ClassName, "setUserProperty",
                    Static<std::string, std::string>([](AnalyticsBackend& b, const JavaArgs& a) {
                      b.SetState(Source::Analytics, "user_property", std::get<std::string>(a[0]),
                                 std::get<std::string>(a[1]));
                    }));
  JavaClass::Define(ClassName, "getInstance", [](const JavaArgs& args) {
    std::string why;
    if (!JavaArgsMatch<>(args, why)) return JavaResult::Fail(why);
    // Cast to the base pointer because bridge values carry objects as shared_ptr<JavaObject>.
    return JavaResult::Ok(std::static_pointer_cast<JavaObject>(Instance()));
  });

  using C = CrashlyticsNative;
  JavaClass::Define(C::ClassName, "setCustomKey", [](const JavaArgs& args) {
    Json value;
    // The size is tested first because the other conditions index args. Null is refused
    // explicitly, since ToJson would turn it into an empty string.
    if (args.size() != 2 || !JavaAs<std::string>(args[0]) ||
        std::holds_alternative<std::monostate>(args[1]) || !ToJson(args[1], value))
      return JavaResult::Fail("setCustomKey takes (String, boolean | int | long | double | String)");
    if (AnalyticsBackend* b = AnalyticsBackend::Find())
      b->SetState(Source::Crash, "custom_key", std::get<std::string>(args[0]), value);
    return JavaResult::Ok();
  });
  JavaClass::Define(C::ClassName, "setCrashlyticsCollectionEnabled",
                    Static<bool>([](AnalyticsBackend& b, const JavaArgs& a) {
                      b.SetCollection(Source::Crash, std::get<bool>(a[0]));
                    }));
  JavaClass::Define(C::ClassName, "setUserId",
                    Static<std::string>([](AnalyticsBackend& b, const JavaArgs& a) {
                      b.SetState(Source::Crash, "user_id", "user_id", std::get<std::string>(a[0]));
                    }));
  JavaClass::Define(C::ClassName, "logMessage",
                    Static<std::string>([](AnalyticsBackend& b, const JavaArgs& a) {
                      b.Add(Source::Crash, "log", "message", std::get<std::string>(a[0]));
                    }));
  // The message becomes the entry's name and the stack trace its one parameter.
  JavaClass::Define(C::ClassName, "logException",
                    Static<std::string, std::string>([](AnalyticsBackend& b, const JavaArgs& a) {
                      b.Add(Source::Crash, "exception", std::get<std::string>(a[0]),
                            Json{{"stack_trace", std::get<std::string>(a[1])}});
                    }));
}

// Created on first use and shared until the registry callback resets it; the lock keeps two
// threads from creating two clients.
std::shared_ptr<AnalyticsNative> AnalyticsNative::Instance() {
  (void)registered;
  std::lock_guard lock(instanceMutex);
  if (!instance) instance = std::make_shared<AnalyticsNative>();
  return instance;
}

// The handlers capture this and use its members, so they must not outlive the object.
AnalyticsNative::AnalyticsNative() : JavaObject(ClassName) {
  DefineMethod("setListener", [this](const JavaArgs& args) {
    std::string why;
    if (!JavaArgsMatch<std::shared_ptr<JavaProxy>>(args, why)) return JavaResult::Fail(why);
    std::lock_guard lock(mutex_);
    listener_ = std::get<std::shared_ptr<JavaProxy>>(args[0]);
    return JavaResult::Ok();
  });
  DefineMethod("getAppInstanceId", [this](const JavaArgs& args) {
    std::string why;
    if (!JavaArgsMatch<>(args, why)) return JavaResult::Fail(why);
    AnalyticsBackend* backend = AnalyticsBackend::Find();
    if (!backend) return JavaResult::Fail("no analytics backend (no engine)");
    std::shared_ptr<JavaProxy> listener;
    {
      std::lock_guard lock(mutex_);
      // Copied so that mutex_ is released before the work is posted; a later setListener does not
      // redirect this answer.
      listener = listener_;
    }
    if (!listener) return JavaResult::Fail("getAppInstanceId needs a listener (setListener)");
    const uint64_t run = NativeTimers::Run();
    // The id is read here on the calling thread, so the worker does not touch the backend, which
    // may be gone by then.
    NativeThread::Post([listener, run, id = backend->AppInstanceId()] {
      if (run == NativeTimers::Run()) listener->Invoke("AppInstanceIdReceived", {id});
    });
    return JavaResult::Ok();
  });
}

}  // namespace gm::android
