/*
 * Both lookups go through TypeRegistry and survive a miss; the fallback type.name() is
 * implementation-defined, so its text can differ between compilers.
 */
#include "kit/halvix/core/ReflectionUtility.h"

#include "kit/halvix/core/Log.h"

namespace Halvix::Utility {

const TypeInfo* ReflectionUtility::GetType(std::string_view name) {
  const TypeInfo* type = TypeRegistry::Find(name);
  if (!type) Log::WarningFormat("Type '{0}' not found.", name);
  return type;
}

std::string ReflectionUtility::NameOf(std::type_index type) {
  if (const TypeInfo* info = TypeRegistry::Find(type)) return info->FullName();
  return type.name();
}

}  // namespace Halvix::Utility
