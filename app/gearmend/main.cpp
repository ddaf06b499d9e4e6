#include <cstdio>
#include <string>
#include <vector>

#include "app/gearmend/App.h"
#include "app/gearmend/AppOptions.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  gearmend_app::AppOptions options;
  if (auto error = gearmend_app::AppOptions::Parse(args, options)) {
    std::fprintf(stderr, "gearmend: %s\n%s", error->c_str(), gearmend_app::AppOptions::Usage());
    return 2;
  }
  if (options.help) {
    std::printf("%s", gearmend_app::AppOptions::Usage());
    return 0;
  }
  return gearmend_app::App(std::move(options)).Run();
}
