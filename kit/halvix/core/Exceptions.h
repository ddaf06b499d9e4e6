#pragma once
#include <exception>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/core/Event.h"

namespace Halvix {

class PropertyTree;

// The kit's policy for programming errors (a disposed ad, a missing argument): a shipped game logs them and
// goes on; a diagnostics build with "throwExceptions" set to "true" (any case) stops at them.
class Exceptions {
 public:
  template <class E>
  requires std::is_base_of_v<std::exception, std::decay_t<E>>
  static void Throw(E&& error) {
    if (ThrowExceptions()) throw std::forward<E>(error);
    Report(std::make_exception_ptr(error), error.what());
  }
  // A null error is passed to the handlers without a console line.
  static void Throw(std::exception_ptr error);

  // Reads "throwExceptions" from the diagnostics subtree and follows later changes of it. Null: off.
  static void Start(const std::shared_ptr<PropertyTree>& diagnostics);
  static bool ThrowExceptions();

  // Called with every error that is not thrown.
  static gm::Event<std::exception_ptr> WouldThrow;

 private:
  static void Report(std::exception_ptr error, std::string_view text);
};

}  // namespace Halvix
