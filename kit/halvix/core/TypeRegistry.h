#pragma once
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "kit/halvix/core/TypeInfo.h"

namespace Halvix {

// The classes the kit can find by name: configuration names the class of an output, a service, a view or a
// waterfall source; the serializer fills fields by name. Classes register themselves with a TypeBuilder
// (see TypeBuilder.h), normally from one registration function per module. The registry lives for the
// whole process (it describes code, not run state) and may be read from any thread.
class TypeRegistry {
 public:
  // Adds the class, or empties and returns the existing entry of the same name for registration again.
  static TypeInfo& Register(std::string fullName, std::type_index type);
  // By full name or a former name.
  static const TypeInfo* Find(std::string_view name);
  static const TypeInfo* Find(std::type_index type);
  template <class T>
  static const TypeInfo* Find() {
    return Find(std::type_index(typeid(T)));
  }
  // Every registered class that is base or derives from / implements it, in registration order.
  static std::vector<const TypeInfo*> InheritingTypes(std::type_index base);
  // Drops a registration (tests that register throw-away classes).
  static void Unregister(std::string_view fullName);
};

}  // namespace Halvix
