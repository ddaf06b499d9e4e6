/*
 * Wraps the CLI11 parser so that callers see only strings, callbacks and an Outcome. Flags and
 * options are registered first, and Parse then runs the arguments through the library and turns
 * its exceptions into an outcome and a message. Help and version requests arrive as exceptions
 * too, although they are no errors.
 */
#include "platform/cli/CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>

namespace gm {

struct CommandLine::Impl {
  CLI::App app;
  std::string version;
  Impl(const std::string& description, const std::string& program) : app(description, program) {}
};

CommandLine::CommandLine(const std::string& program, const std::string& description,
                         const std::string& version)
    : impl_(std::make_unique<Impl>(description, program)) {
  impl_->version = version;
  // Has to precede the registrations, because an option copies these defaults when it is added.
  // With it, "--frames 1 --frames 2" yields 2.
  impl_->app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  impl_->app.set_version_flag("--version", program + " " + version, "Print the version and exit");
  impl_->app.get_formatter()->column_width(26);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
CommandLine::~CommandLine() = default;

// The library keeps a reference to target and writes it while parsing, so the variable must still
// exist when Parse runs.
void CommandLine::Flag(const std::string& names, bool& target, const std::string& help) {
  impl_->app.add_flag(names, target, help);
}

void CommandLine::Option(const std::string& names, const std::string& valueName, const std::string& help,
                         Apply apply) {
  impl_->app
      .add_option_function<std::string>(
          names,
          [apply = std::move(apply)](const std::string& value) {
            // A refusal leaves the library as a ParseError, so Parse returns it as Outcome::Error.
            if (auto error = apply(value)) throw CLI::ValidationError(*error);
          },
          help)
      ->type_name(valueName);
}

CommandLine::Outcome CommandLine::Parse(const std::vector<std::string>& args, std::string& message) {
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // the library takes them last first
  try {
    impl_->app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    message = Help();
    return Outcome::Help;
  } catch (const CLI::CallForVersion&) {
    message = impl_->app.get_name() + " " + impl_->version + "\n";
    return Outcome::Version;
  } catch (const CLI::ArgumentMismatch& e) {
    // "--frames: 1 required N missing" said plainly.
    std::string what = e.what();
    // For the text above, the colon is at 8 and the message becomes "missing value for --frames".
    // Wording without both marks is passed on unchanged.
    size_t colon = what.find(':');
    message = what.find(" missing") != std::string::npos && colon != std::string::npos
                  ? "missing value for " + what.substr(0, colon)
                  : what;
    // The general ParseError handler must stay last, as the exceptions caught before it derive
    // from it.
    return Outcome::Error;
  } catch (const CLI::ParseError& e) {
    message = e.what();
    return Outcome::Error;
  }
  return Outcome::Run;
}

std::string CommandLine::Help() const {
  return impl_->app.help();
}

}  // namespace gm
