#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>

#include "kit/halvix/core/JsonTraits.h"
#include "kit/halvix/core/TypeRegistry.h"

namespace Halvix {

// Registers class T under its dotted full name:
//   TypeBuilder<ConsentService>("Halvix.Privacy.ConsentService")
//       .Implements<IConsentService, IService>()
//       .Field("timeout", &ConsentService::timeout)
//       .Field("adUnitId", &ConsentService::adUnitId, "ad_unit");   // JSON key alias
// A concrete default-constructible class gets a factory; others are registered as abstract.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(std::string fullName) : info_(TypeRegistry::Register(std::move(fullName), typeid(T))) {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
      info_.SetFactory([] { return std::static_pointer_cast<void>(std::make_shared<T>()); });
    AddBase<T>();
  }

  TypeBuilder& FormerName(std::string name) {
    info_.AddFormerName(std::move(name));
    return *this;
  }
  // No factory even though the class could be built (a base meant only to be derived from).
  TypeBuilder& Abstract() {
    info_.SetFactory(nullptr);
    return *this;
  }
  template <class... B>
  TypeBuilder& Implements() {
    (AddBase<B>(), ...);
    return *this;
  }
  template <class M, class C>
  requires std::is_base_of_v<C, T> TypeBuilder& Field(std::string name, M C::*member,
                                                      std::string alias = {}) {
    FieldInfo f;
    f.key = alias.empty() ? name : alias;
    f.name = std::move(name);
    f.get = [member](const void* o) { return JsonTraits<M>::ToJson(static_cast<const T*>(o)->*member); };
    f.set = [member](void* o, const gm::Json& v) {
      return JsonTraits<M>::FromJson(v, static_cast<T*>(o)->*member);
    };
    info_.AddField(std::move(f));
    return *this;
  }

  const TypeInfo& Info() const { return info_; }

 private:
  template <class B>
  void AddBase() {
    static_assert(std::is_base_of_v<B, T>, "a registered base must be a base of the class");
    info_.AddBase(typeid(B), [](const std::shared_ptr<void>& p) -> std::shared_ptr<void> {
      return std::static_pointer_cast<void>(std::static_pointer_cast<B>(std::static_pointer_cast<T>(p)));
    });
  }

  TypeInfo& info_;
};

}  // namespace Halvix
