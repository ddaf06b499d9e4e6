/*
 * Holds a class's bases and fields in small lists searched from the front, and converts objects to
 * and from JSON through each field's get and set functions. Adding an entry that exists replaces
 * it in place, so order is kept.
 */
#include "kit/halvix/core/TypeInfo.h"

namespace Halvix {

// "Halvix.Privacy.ConsentService" gives "ConsentService"; a name without a dot is returned whole.
// The view points into fullName_.
std::string_view TypeInfo::Name() const {
  std::string_view n = fullName_;
  size_t dot = n.rfind('.');
  return dot == std::string_view::npos ? n : n.substr(dot + 1);
}

bool TypeInfo::Implements(std::type_index base) const {
  return CasterTo(base) != nullptr;
}

const TypeInfo::Caster* TypeInfo::CasterTo(std::type_index base) const {
  for (auto& [type, caster] : bases_)
    if (type == base) return &caster;
  return nullptr;
}

void TypeInfo::AddBase(std::type_index base, Caster caster) {
  for (auto& entry : bases_)
    if (entry.first == base) {
      entry.second = std::move(caster);
      return;
    }
  bases_.emplace_back(base, std::move(caster));
}

void TypeInfo::AddField(FieldInfo field) {
  for (auto& f : fields_)
    if (f.name == field.name) {
      f = std::move(field);
      return;
    }
  fields_.push_back(std::move(field));
}

// Full name and type stay, as they identify the entry being registered again.
void TypeInfo::Clear() {
  formerNames_.clear();
  factory_ = nullptr;
  bases_.clear();
  fields_.clear();
}

// Two passes, so a later field's key wins over an earlier field's name.
const FieldInfo* TypeInfo::FindField(std::string_view keyOrName) const {
  for (auto& f : fields_)
    if (f.key == keyOrName) return &f;
  for (auto& f : fields_)
    if (f.name == keyOrName) return &f;
  return nullptr;
}

gm::Json TypeInfo::ToJson(const void* object) const {
  gm::Json out = gm::Json::object();
  for (auto& f : fields_) out[f.key] = f.get(object);
  return out;
}

bool TypeInfo::FromJson(void* object, const gm::Json& value) const {
  if (!value.is_object()) return false;
  bool ok = true;
  for (auto& f : fields_) {
    auto it = value.find(f.key);
    // An aliased field is also accepted under its member name, but the alias wins when both are
    // present.
    if (it == value.end() && f.key != f.name) it = value.find(f.name);
    if (it == value.end()) continue;
    if (!f.set(object, *it)) ok = false;
  }
  return ok;
}

}  // namespace Halvix
