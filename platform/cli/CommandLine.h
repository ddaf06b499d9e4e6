#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gm {

// A program's command line: flags and valued options, each with the text --help shows. Unknown flags,
// missing values and values an option refuses end the parse with a message naming the flag. A flag given
// twice keeps its last value.
class CommandLine {
 public:
  // Checks and stores one value; returns why it is refused (the message shown to the user).
  using Apply = std::function<std::optional<std::string>(const std::string& value)>;

  CommandLine(const std::string& program, const std::string& description, const std::string& version);
  ~CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // names: "--long" or "-s,--long".
  void Flag(const std::string& names, bool& target, const std::string& help);
  // valueName is shown in --help (FILE, N, WxH).
  void Option(const std::string& names, const std::string& valueName, const std::string& help, Apply apply);

  enum class Outcome { Run, Help, Version, Error };
  // args without the program name. For Help and Version, message is the text to print; for Error, the cause.
  Outcome Parse(const std::vector<std::string>& args, std::string& message);
  std::string Help() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gm
