#pragma once
#include <memory>

namespace Tarnwick {

// The conversion-value reporter. Its scheme belongs to another platform: here it is created disabled and
// every update does nothing. The facade creates the variant its configuration names ("Plinth_MidCore").
class ConversionReporter {
 public:
  virtual ~ConversionReporter() = default;
  // The process-wide reporter; null before the facade created one.
  static ConversionReporter* Instance();
  static void Create(bool midCore);

  bool enabled() const { return false; }
  // The lifetime ad revenue, US dollars: ignored on this platform.
  virtual void UpdateRevenue(double) {}
  virtual bool midCore() const { return false; }
};

class MidCoreConversionReporter : public ConversionReporter {
 public:
  bool midCore() const override { return true; }
};

}  // namespace Tarnwick
