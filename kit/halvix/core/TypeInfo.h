#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "kit/halvix/core/FieldInfo.h"
#include "platform/json/Json.h"

namespace Halvix {

// What the kit knows about a registered class: its dotted full name (and former names), the bases and
// interfaces it can be used as, a factory when it is concrete, and its serialisable fields.
class TypeInfo {
 public:
  using Caster = std::function<std::shared_ptr<void>(const std::shared_ptr<void>&)>;

  TypeInfo(std::string fullName, std::type_index type) : fullName_(std::move(fullName)), type_(type) {}

  const std::string& FullName() const { return fullName_; }
  // The last dotted segment.
  std::string_view Name() const;
  const std::vector<std::string>& FormerNames() const { return formerNames_; }
  std::type_index Type() const { return type_; }
  // No factory: an interface or an abstract class.
  bool IsAbstract() const { return !factory_; }
  // The class itself or one of its registered bases.
  bool Implements(std::type_index base) const;
  template <class B>
  bool Implements() const {
    return Implements(std::type_index(typeid(B)));
  }

  // A new instance, or null when abstract.
  std::shared_ptr<void> CreateRaw() const { return factory_ ? factory_() : nullptr; }
  // A new instance seen as B, or null when abstract or not a B.
  template <class B>
  std::shared_ptr<B> CreateAs() const {
    auto caster = CasterTo(std::type_index(typeid(B)));
    if (!caster || !factory_) return nullptr;
    return std::static_pointer_cast<B>((*caster)(factory_()));
  }

  const std::vector<FieldInfo>& Fields() const { return fields_; }
  // By JSON key first, then by member name.
  const FieldInfo* FindField(std::string_view keyOrName) const;
  // The fields as an object.
  gm::Json ToJson(const void* object) const;
  // Fields present in value are set; absent ones keep their values. False when value is not an object or
  // some field did not fit (the others are still set).
  bool FromJson(void* object, const gm::Json& value) const;

  // Registration side (TypeBuilder).
  void SetFactory(std::function<std::shared_ptr<void>()> factory) { factory_ = std::move(factory); }
  void AddFormerName(std::string name) { formerNames_.push_back(std::move(name)); }
  void AddBase(std::type_index base, Caster caster);
  void AddField(FieldInfo field);
  void Clear();

 private:
  const Caster* CasterTo(std::type_index base) const;

  std::string fullName_;
  std::type_index type_;
  std::vector<std::string> formerNames_;
  std::function<std::shared_ptr<void>()> factory_;
  std::vector<std::pair<std::type_index, Caster>> bases_;  // the first entry is the class itself
  std::vector<FieldInfo> fields_;
};

}  // namespace Halvix
