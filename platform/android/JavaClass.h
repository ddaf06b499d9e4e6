#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/android/JavaValue.h"

namespace gm::android {

// A Java class by its full name, for static calls. The desktop natives register their classes' static
// methods here (natives/Natives.cpp). A class or method nobody registered is a clear error on the console
// and a failed answer.
class JavaClass {
 public:
  using StaticMethod = std::function<JavaResult(const JavaArgs&)>;

  explicit JavaClass(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }

  // Whether a native of that name exists.
  bool Exists() const;
  JavaResult CallStatic(std::string_view method, const JavaArgs& args = {}) const;

  // Adds or replaces a static method (natives; tests that stand in for one).
  static void Define(std::string className, std::string method, StaticMethod fn);
  // Drops a class (tests).
  static void Undefine(std::string_view className);

 private:
  std::string name_;
};

}  // namespace gm::android
