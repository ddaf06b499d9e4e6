/*
 * Gives logger tests an output that keeps log lines in memory and a configuration that selects it.
 * Register publishes the class under TypeName, which TestOutputConfig returns by default as its
 * provider type, so a test has to register before the logger looks the name up. Log appends under
 * a mutex and the readers return copies or counts taken under the same one, so lines can arrive on
 * one thread while another checks them.
 */
#pragma once
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kit/halvix/core/ILoggerOutput.h"
#include "kit/halvix/core/ILoggerOutputConfig.h"
#include "kit/halvix/core/TypeBuilder.h"

// An output that keeps what it receives; the logger creates it from its registered name.
class CapturingOutput : public Halvix::FilteredLogger::ILoggerOutput {
 public:
  static constexpr const char* TypeName = "Tests.CapturingOutput";
  struct Line {
    std::string message;
    uint32_t priority;
    Halvix::FilteredLogger::Severity severity;
  };

  static void Register() { Halvix::TypeBuilder<CapturingOutput>(TypeName).Implements<ILoggerOutput>(); }

  using ILoggerOutput::Log;
  // Declaring this override would hide the base class's other Log overloads, hence the using
  // declaration above. The message is copied because a string_view does not own its text.
  void Log(std::string_view message, uint32_t priority, Halvix::FilteredLogger::Severity severity,
           const gm::Object*) override {
    std::lock_guard lock(mutex_);
    lines_.push_back({std::string(message), priority, severity});
  }
  std::vector<Line> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::vector<std::string> Messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& l : lines_) out.push_back(l.message);
    return out;
  }
  size_t Count() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

// A plain output configuration for tests.
struct TestOutputConfig : Halvix::FilteredLogger::ILoggerOutputConfig {
  std::optional<std::vector<Halvix::FilteredLogger::CategoryConfig>> categories;
  Halvix::FilteredLogger::Severity typeFilter = Halvix::FilteredLogger::DefaultSeverityFilter;
  std::string outputType = CapturingOutput::TypeName;
  bool disableBuiltIn = true;

  std::optional<std::vector<Halvix::FilteredLogger::CategoryConfig>> Categories() const override {
    return categories;
  }
  Halvix::FilteredLogger::Severity TypeFilter() const override { return typeFilter; }
  std::string OutputProviderType() const override { return outputType; }
  bool DisableBuiltInOutput() const override { return disableBuiltIn; }
};
