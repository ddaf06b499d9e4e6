/*
 * Gives the program one static logging interface and reduces its many call forms to three entry
 * points. The macro generates the same overloads for each of three severities; plain messages go
 * to Write, builders to WriteBuilt and formats to WriteFormat, the last by way of WriteArgs or
 * WriteArray. The forms add the severity, a priority of 0 and a null context where the caller gave
 * none, and the call site. The filter queries reduce to CanDisplay in the same way.
 */
#pragma once
#include <array>
#include <concepts>
#include <cstdint>
#include <memory>
#include <source_location>
#include <span>
#include <string_view>

#include "kit/halvix/core/FormatArg.h"
#include "kit/halvix/core/LogText.h"
#include "kit/halvix/core/MessageArgs.h"
#include "kit/halvix/core/MessageBuilder.h"
#include "kit/halvix/core/Severity.h"

namespace gm {
// Declared only, as this header handles these types by pointer alone; code that logs need not
// include their headers.
class Object;
}

namespace Halvix {

namespace FilteredLogger {
class Logger;
class ILoggerOutputConfig;
}  // namespace FilteredLogger

// The kit's logging entry. Every call goes to the one process-wide filtered logger, built on first use.
// Forms: Info/Warning/Error with (message), (message, priority), (message, context), (message, priority,
// context), the same with a message builder (a function returning the text, called only for outputs that
// accept the message), and InfoFormat/WarningFormat/ErrorFormat with any number of arguments, optionally led
// by a priority, a context object, or both (priority first). Safe from any thread.
class Log {
 public:
  using Severity = FilteredLogger::Severity;

  // Only looks: unlike Instance, it does not build the logger, so it can be asked without side
  // effects.
  static bool IsCreated();
  // True while the logger is being built; calls made meanwhile go straight to the engine console.
  static bool IsConstructing();
  // The logger, built on first use; null only for calls made by the building thread while it builds.
  static FilteredLogger::Logger* Instance();

  // This and the three functions below go through Instance, so the first call builds the logger.
  // Called by the building thread during construction, this one returns false.
  static bool AutogenerateCategories();
  // Has no effect when called by the building thread during construction, since there is no logger
  // to store the value in yet. The same holds for AddConfig and RemoveConfig, so code run by the
  // constructor cannot configure logging through this class.
  static void SetAutogenerateCategories(bool value);
  static void AddConfig(const std::shared_ptr<FilteredLogger::ILoggerOutputConfig>& config);
  static void RemoveConfig(const std::shared_ptr<FilteredLogger::ILoggerOutputConfig>& config);

  // Filter queries against the default output configuration, or the one made from outputConfig.
  static bool CanDisplayLog(Severity severity, std::source_location site = std::source_location::current()) {
    // False means that no configuration was named, so the null pointer is not looked at as one.
    // The site is a default argument, which is evaluated where the call is written and therefore
    // names the caller, not this header.
    return CanDisplay(nullptr, false, 0, severity, site);
  }
  // Takes any integer type so that callers need no cast. The value is converted to uint32_t, so a
  // negative one wraps: -1 becomes 4294967295. A Severity is an enum and not std::integral, so it
  // cannot be mistaken for the priority.
  template <std::integral P>
  static bool CanDisplayLog(P priority, Severity severity,
                            std::source_location site = std::source_location::current()) {
    return CanDisplay(nullptr, false, static_cast<uint32_t>(priority), severity, site);
  }
  // Passes true even when outputConfig is null, so a query with a null configuration stays
  // distinct from one that names none. The raw pointer is used during the call, while the caller's
  // shared pointer keeps the configuration alive.
  static bool CanDisplayLog(const std::shared_ptr<FilteredLogger::ILoggerOutputConfig>& outputConfig,
                            Severity severity, std::source_location site = std::source_location::current()) {
    return CanDisplay(outputConfig.get(), true, 0, severity, site);
  }
  // The configuration comes first, then the priority, then the severity; the other forms follow
  // the same order with parts left out.
  template <std::integral P>
  static bool CanDisplayLog(const std::shared_ptr<FilteredLogger::ILoggerOutputConfig>& outputConfig,
                            P priority, Severity severity,
                            std::source_location site = std::source_location::current()) {
    return CanDisplay(outputConfig.get(), true, static_cast<uint32_t>(priority), severity, site);
  }

// Generates the overloads of one severity. A literal 0 as second argument matches P exactly and is
// a priority, while nullptr selects the context form. Builder forms take the site as a defaulted
// last parameter; Format forms take it from the LogText, because a defaulted parameter cannot
// usefully follow a deduced argument pack. The span overloads win only when the caller passes a
// std::span of const FormatArg itself; a std::vector would bind to the pack as one single
// argument. With a priority, the span form also needs a context, which may be null.
#define HALVIX_LOG_FORMS(Name, Level)                                                                      \
  static void Name(LogText message) {                                                                      \
    Write(Level, 0, message.text, nullptr, message.site);                                                  \
  }                                                                                                        \
  template <std::integral P>                                                                               \
  static void Name(LogText message, P priority) {                                                          \
    Write(Level, static_cast<uint32_t>(priority), message.text, nullptr, message.site);                    \
  }                                                                                                        \
  static void Name(LogText message, const gm::Object* context) {                                           \
    Write(Level, 0, message.text, context, message.site);                                                  \
  }                                                                                                        \
  template <std::integral P>                                                                               \
  static void Name(LogText message, P priority, const gm::Object* context) {                               \
    Write(Level, static_cast<uint32_t>(priority), message.text, context, message.site);                    \
  }                                                                                                        \
  template <FilteredLogger::MessageBuilderFunction F>                                                      \
  static void Name(F&& builder, std::source_location site = std::source_location::current()) {             \
    WriteBuilt(Level, 0, FilteredLogger::MessageBuilder(builder), nullptr, site);                          \
  }                                                                                                        \
  template <FilteredLogger::MessageBuilderFunction F, std::integral P>                                     \
  static void Name(F&& builder, P priority, std::source_location site = std::source_location::current()) { \
    WriteBuilt(Level, static_cast<uint32_t>(priority), FilteredLogger::MessageBuilder(builder), nullptr,   \
               site);                                                                                      \
  }                                                                                                        \
  template <FilteredLogger::MessageBuilderFunction F>                                                      \
  static void Name(F&& builder, const gm::Object* context,                                                 \
                   std::source_location site = std::source_location::current()) {                          \
    WriteBuilt(Level, 0, FilteredLogger::MessageBuilder(builder), context, site);                          \
  }                                                                                                        \
  template <FilteredLogger::MessageBuilderFunction F, std::integral P>                                     \
  static void Name(F&& builder, P priority, const gm::Object* context,                                     \
                   std::source_location site = std::source_location::current()) {                          \
    WriteBuilt(Level, static_cast<uint32_t>(priority), FilteredLogger::MessageBuilder(builder), context,   \
               site);                                                                                      \
  }                                                                                                        \
  template <class... A>                                                                                    \
  static void Name##Format(LogText format, const A&... args) {                                             \
    WriteArgs(Level, 0, nullptr, format, args...);                                                         \
  }                                                                                                        \
  template <std::integral P, class... A>                                                                   \
  static void Name##Format(P priority, LogText format, const A&... args) {                                 \
    WriteArgs(Level, static_cast<uint32_t>(priority), nullptr, format, args...);                           \
  }                                                                                                        \
  template <class... A>                                                                                    \
  static void Name##Format(const gm::Object* context, LogText format, const A&... args) {                  \
    WriteArgs(Level, 0, context, format, args...);                                                         \
  }                                                                                                        \
  template <std::integral P, class... A>                                                                   \
  static void Name##Format(P priority, const gm::Object* context, LogText format, const A&... args) {      \
    WriteArgs(Level, static_cast<uint32_t>(priority), context, format, args...);                           \
  }                                                                                                        \
  static void Name##Format(LogText format, std::span<const Utility::FormatArg> parameters) {               \
    WriteArray(Level, 0, nullptr, format, parameters);                                                     \
  }                                                                                                        \
  template <std::integral P>                                                                               \
  static void Name##Format(P priority, const gm::Object* context, LogText format,                          \
                           std::span<const Utility::FormatArg> parameters) {                               \
    WriteArray(Level, static_cast<uint32_t>(priority), context, format, parameters);                       \
  }

  // Each line adds both the plain and the Format names, such as Info and InfoFormat. A new call
  // form belongs in the macro, so that the three severities keep the same set. The macro is
  // undefined afterwards so that its name does not leak into files including this header.
  HALVIX_LOG_FORMS(Info, Severity::Info)
  HALVIX_LOG_FORMS(Warning, Severity::Warning)
  HALVIX_LOG_FORMS(Error, Severity::Error)
#undef HALVIX_LOG_FORMS

  // The entry points the forms above reduce to.
  static void Write(Severity severity, uint32_t priority, std::string_view message, const gm::Object* context,
                    const std::source_location& site);
  // Takes the builder unrun. It is called here only while the building thread has no logger yet;
  // otherwise it is handed on to the logger, and only if the severity is not rejected outright.
  static void WriteBuilt(Severity severity, uint32_t priority, FilteredLogger::MessageBuilder builder,
                         const gm::Object* context, const std::source_location& site);
  // Takes the format and its arguments still apart, so that no text is put together for a severity
  // that is rejected outright. args only refers to the caller's format text and parameters, which
  // must stay alive until the call returns.
  static void WriteFormat(Severity severity, uint32_t priority, const FilteredLogger::MessageArgs& args,
                          const gm::Object* context, const std::source_location& site);

 private:
  // named tells whether the caller passed a configuration at all; config is ignored when it is
  // false. Returns true when the building thread asks during construction, since its messages are
  // then written unfiltered.
  static bool CanDisplay(const FilteredLogger::ILoggerOutputConfig* config, bool named, uint32_t priority,
                         Severity severity, const std::source_location& site);

  // Packs the arguments of a Format call into one MessageArgs. Each argument must be of a type
  // from which a FormatArg can be constructed, otherwise the call does not compile. A call without
  // arguments is valid and gives an empty parameter list.
  template <class... A>
  static void WriteArgs(Severity severity, uint32_t priority, const gm::Object* context,
                        const LogText& format, const A&... args) {
    // Lives on this stack frame until WriteFormat has returned. MessageArgs holds only a span over
    // it, so code that wants to keep the message longer has to build the text or copy the
    // arguments first.
    const std::array<Utility::FormatArg, sizeof...(A)> values{Utility::FormatArg(args)...};
    FilteredLogger::MessageArgs m;
    m.format = format.text;
    m.parameters = std::span<const Utility::FormatArg>(values.data(), values.size());
    // Up to three arguments are recorded by their count, more as ArrayForm: two arguments give 2,
    // five give ArrayForm. The parameters span holds the full list in both cases, so its size is
    // the number to rely on.
    m.argsCount =
        static_cast<int16_t>(sizeof...(A) <= 3 ? sizeof...(A) : FilteredLogger::MessageArgs::ArrayForm);
    WriteFormat(severity, priority, m, context, format.site);
  }
  // For callers that already have their arguments in a list. The span is passed on without
  // copying, so the caller's list must outlive the call.
  static void WriteArray(Severity severity, uint32_t priority, const gm::Object* context,
                         const LogText& format, std::span<const Utility::FormatArg> parameters) {
    FilteredLogger::MessageArgs m;
    m.format = format.text;
    m.parameters = parameters;
    // Used whatever the length, so a list of two is marked ArrayForm here, whereas two separate
    // arguments in WriteArgs are marked 2.
    m.argsCount = FilteredLogger::MessageArgs::ArrayForm;
    WriteFormat(severity, priority, m, context, format.site);
  }
};

}  // namespace Halvix
