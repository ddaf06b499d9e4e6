/*
 * Answers static calls from one process-wide table of class names and their methods, guarded by a
 * single mutex. Exists and CallStatic run Natives::Install before they look anything up, while
 * Define and Undefine only edit the table.
 */
#include "platform/android/JavaClass.h"

#include <map>
#include <mutex>

#include "platform/android/natives/Natives.h"
#include "platform/core/Console.h"

namespace gm::android {

namespace {
struct Registry {
  std::mutex mutex;
  // std::less<> allows lookups by string_view without building a string.
  std::map<std::string, std::map<std::string, JavaClass::StaticMethod, std::less<>>, std::less<>> classes;
};
Registry& Classes() {
  static Registry r;
  return r;
}
}  // namespace

bool JavaClass::Exists() const {
  Natives::Install();
  auto& r = Classes();
  std::lock_guard lock(r.mutex);
  return r.classes.find(name_) != r.classes.end();
}

JavaResult JavaClass::CallStatic(std::string_view method, const JavaArgs& args) const {
  Natives::Install();
  StaticMethod fn;
  {
    auto& r = Classes();
    std::lock_guard lock(r.mutex);
    auto c = r.classes.find(name_);
    if (c == r.classes.end()) {
      std::string why = "Java: class '" + name_ + "' not found";
      Console::Error(why);
      return JavaResult::Fail(why);
    }
    auto m = c->second.find(method);
    if (m == c->second.end()) {
      std::string why = "Java: " + name_ + " has no static method '" + std::string(method) + "'";
      Console::Error(why);
      return JavaResult::Fail(why);
    }
    // Copied so that it runs after the lock is released: a method that calls or defines another
    // one would otherwise block on the same mutex, and Undefine cannot destroy it in mid-call.
    fn = m->second;
  }
  JavaResult result = fn(args);
  if (!result.ok) {
    std::string why = "Java: " + name_ + "." + std::string(method) + " failed: " + result.error;
    Console::Error(why);
    result.error = why;
  }
  return result;
}

void JavaClass::Define(std::string className, std::string method, StaticMethod fn) {
  auto& r = Classes();
  std::lock_guard lock(r.mutex);
  // The first method defined creates the class, and from then on Exists finds it.
  r.classes[std::move(className)][std::move(method)] = std::move(fn);
}

void JavaClass::Undefine(std::string_view className) {
  auto& r = Classes();
  std::lock_guard lock(r.mutex);
  if (auto it = r.classes.find(className); it != r.classes.end()) r.classes.erase(it);
}

}  // namespace gm::android
