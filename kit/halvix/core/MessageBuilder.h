#pragma once
#include <concepts>
#include <string>
#include <type_traits>
#include <utility>

namespace Halvix::FilteredLogger {

template <class F>
concept MessageBuilderFunction =
    std::invocable<F&> && std::convertible_to<std::invoke_result_t<F&>, std::string>;

// A borrowed reference to a function that returns a message's text. The logger calls it once for each
// output that accepts the message and never when none does; it holds no copy, so building one is free.
class MessageBuilder {
 public:
  // A temporary function object is fine: the logger uses it before the calling expression ends.
  template <class F>
  requires(MessageBuilderFunction<std::remove_reference_t<F>> &&
           !std::same_as<std::remove_cvref_t<F>, MessageBuilder>) MessageBuilder(F&& f)
      : object_(const_cast<void*>(static_cast<const void*>(&f))) {
    call_ = [](void* o) -> std::string { return (*static_cast<std::remove_reference_t<F>*>(o))(); };
  }

  std::string operator()() const { return call_(object_); }

 private:
  void* object_;
  std::string (*call_)(void*);
};

}  // namespace Halvix::FilteredLogger
