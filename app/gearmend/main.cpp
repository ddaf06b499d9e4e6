/*
 * Parses the command line, runs the app and sets the exit status: 0 after help or version, 2 for a
 * bad command line, otherwise what App::Run returns.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/gearmend/App.h"
#include "app/gearmend/AppOptions.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  gearmend_app::AppOptions options;
  std::string message;
  switch (gearmend_app::AppOptions::Parse(args, options, message)) {
    case gearmend_app::AppOptions::Outcome::Help:
    case gearmend_app::AppOptions::Outcome::Version:
      // Printed through "%s" so that a percent sign in the text is not read as a format.
      std::printf("%s", message.c_str());
      return 0;
    case gearmend_app::AppOptions::Outcome::Error:
      std::fprintf(stderr, "gearmend: %s\nRun with --help to see every flag.\n", message.c_str());
      return 2;
    case gearmend_app::AppOptions::Outcome::Run:
      break;
  }
  return gearmend_app::App(std::move(options)).Run();
}
