/*
 * Dispatches calls and field reads by name through two maps in each object, both under its mutex,
 * and builds records and lists on top of them. A failure is written to the console and returned
 * with the class and member named, so callers need only test the result.
 */
#include "platform/android/JavaObject.h"

#include "platform/android/JavaProxy.h"
#include "platform/core/Console.h"

namespace gm::android {

// The case numbers are positions in the JavaValue variant, so reordering its kinds means changing
// them here. An empty pointer reads as "null", not as its kind.
const char* JavaKindName(const JavaValue& v) {
  switch (v.index()) {
    case 1:
      return "boolean";
    case 2:
      return "int";
    case 3:
      return "long";
    case 4:
      return "double";
    case 5:
      return "String";
    case 6:
      return std::get<6>(v) ? "Object" : "null";
    case 7:
      return std::get<7>(v) ? "Proxy" : "null";
    default:
      return "null";
  }
}

JavaResult JavaObject::Call(std::string_view method, const JavaArgs& args) {
  Method m;
  {
    std::lock_guard lock(mutex_);
    auto it = methods_.find(method);
    // Copied out so that the method runs unlocked and may call, read or redefine members of this
    // same object.
    if (it != methods_.end()) m = it->second;
  }
  // Also true for a name defined with an empty function.
  if (!m) {
    std::string why = "Java: " + className_ + " has no method '" + std::string(method) + "'";
    Console::Error(why);
    return JavaResult::Fail(why);
  }
  JavaResult r = m(args);
  if (!r.ok) {
    std::string why = "Java: " + className_ + "." + std::string(method) + " failed: " + r.error;
    Console::Error(why);
    r.error = why;
  }
  return r;
}

JavaResult JavaObject::Get(std::string_view field) const {
  std::lock_guard lock(mutex_);
  auto it = fields_.find(field);
  if (it == fields_.end()) {
    std::string why = "Java: " + className_ + " has no field '" + std::string(field) + "'";
    Console::Error(why);
    return JavaResult::Fail(why);
  }
  return JavaResult::Ok(it->second);
}

void JavaObject::DefineMethod(std::string name, Method method) {
  std::lock_guard lock(mutex_);
  methods_[std::move(name)] = std::move(method);
}

void JavaObject::SetField(std::string name, JavaValue value) {
  std::lock_guard lock(mutex_);
  fields_[std::move(name)] = std::move(value);
}

std::shared_ptr<JavaObject> MakeJavaRecord(std::string className,
                                           std::vector<std::pair<std::string, JavaValue>> fields) {
  auto o = std::make_shared<JavaObject>(std::move(className));
  // If a name occurs twice, the later value stays.
  for (auto& [k, v] : fields) o->SetField(std::move(k), std::move(v));
  return o;
}

std::shared_ptr<JavaObject> MakeJavaList(std::vector<JavaValue> items) {
  auto list = std::make_shared<JavaObject>("java.util.ArrayList");
  // Both methods share this one vector and hold it instead of the list, so the list does not own
  // itself. It is const, so they read it without a lock.
  auto shared = std::make_shared<const std::vector<JavaValue>>(std::move(items));
  list->DefineMethod("size", [shared](const JavaArgs& args) {
    std::string why;
    if (!JavaArgsMatch<>(args, why)) return JavaResult::Fail(why);
    return JavaResult::Ok(static_cast<int32_t>(shared->size()));
  });
  list->DefineMethod("get", [shared](const JavaArgs& args) {
    std::string why;
    // Must come before args[0] is read: it makes sure that there is exactly one argument and that
    // it is an int.
    if (!JavaArgsMatch<int32_t>(args, why)) return JavaResult::Fail(why);
    int32_t i = std::get<int32_t>(args[0]);
    // The negative test comes first because the cast would turn -1 into a huge index. With three
    // items, get(3) fails and get(2) gives the last.
    if (i < 0 || static_cast<size_t>(i) >= shared->size())
      return JavaResult::Fail("index " + std::to_string(i) + " out of bounds for length " +
                              std::to_string(shared->size()));
    return JavaResult::Ok((*shared)[static_cast<size_t>(i)]);
  });
  return list;
}

}  // namespace gm::android
