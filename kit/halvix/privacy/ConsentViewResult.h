#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/halvix/privacy/ConsentState.h"

namespace Halvix::Privacy {

// The outcome of showing a consent view or of an ask: an error text, or the resulting state of each type.
// Built from an error it has no state list; an empty error text is still a success, and a missing list
// reads as empty.
class ConsentViewResult {
 public:
  ConsentViewResult() : states_(std::make_shared<const std::vector<ConsentState>>()) {}
  explicit ConsentViewResult(std::vector<ConsentState> states)
      : states_(std::make_shared<const std::vector<ConsentState>>(std::move(states))) {}
  explicit ConsentViewResult(std::string error) : error_(std::move(error)) {}

  // Null (no error) or the error text.
  const std::optional<std::string>& Error() const { return error_; }
  bool IsSuccess() const { return !error_ || error_->empty(); }
  // Never null to callers: a result without a list answers an empty one.
  const std::vector<ConsentState>& ConsentsStates() const;
  bool HasStateList() const { return states_ != nullptr; }

 private:
  std::optional<std::string> error_;
  std::shared_ptr<const std::vector<ConsentState>> states_;
};

}  // namespace Halvix::Privacy
