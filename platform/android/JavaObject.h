#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/android/JavaValue.h"

namespace gm::android {

// An object on the Java side, reached by method name with variant arguments. Natives derive from it and
// define their methods and fields; calling a method the object does not have (or with arguments it does
// not take) writes a clear error to the console and gives a failed answer, never a crash. Calls may come
// from any thread; a native that keeps state guards it itself.
class JavaObject : public std::enable_shared_from_this<JavaObject> {
 public:
  using Method = std::function<JavaResult(const JavaArgs&)>;

  explicit JavaObject(std::string className) : className_(std::move(className)) {}
  virtual ~JavaObject() = default;
  JavaObject(const JavaObject&) = delete;
  JavaObject& operator=(const JavaObject&) = delete;

  const std::string& ClassName() const { return className_; }

  JavaResult Call(std::string_view method, const JavaArgs& args = {});
  // A public field; a missing one is an error as a missing method is.
  JavaResult Get(std::string_view field) const;

  void DefineMethod(std::string name, Method method);
  void SetField(std::string name, JavaValue value);

 private:
  std::string className_;
  mutable std::mutex mutex_;
  std::map<std::string, Method, std::less<>> methods_;
  std::map<std::string, JavaValue, std::less<>> fields_;
};

// A plain Java object holding fields only (an entry of a list, a record).
std::shared_ptr<JavaObject> MakeJavaRecord(std::string className,
                                           std::vector<std::pair<std::string, JavaValue>> fields);
// A java.util.List over values: size() and get(int).
std::shared_ptr<JavaObject> MakeJavaList(std::vector<JavaValue> items);

}  // namespace gm::android
