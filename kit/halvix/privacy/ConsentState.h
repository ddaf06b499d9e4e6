#pragma once
#include "kit/halvix/privacy/ConsentStatus.h"
#include "kit/halvix/privacy/ConsentType.h"

namespace Halvix::Privacy {

// One single consent type and its status (read-only).
class ConsentState {
 public:
  ConsentState(ConsentType type, ConsentStatus status) : type_(type), status_(status) {}
  ConsentType Type() const { return type_; }
  ConsentStatus Status() const { return status_; }
  bool operator==(const ConsentState&) const = default;

 private:
  ConsentType type_;
  ConsentStatus status_;
};

}  // namespace Halvix::Privacy
