// gm_analytics_server [--port N] [--answers 500,200,...]: takes analytics batches on 127.0.0.1 and prints
// each kept record as one JSON line; prints its URL (for "servers.analytics") first.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

#include "tools/analytics_server/AnalyticsServer.h"

// Returns 2 for an unknown flag and 1 when the port cannot be bound; after that the loop runs
// until the process is ended.
int main(int argc, char** argv) {
  int port = 0;
  std::vector<int> answers;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--port") {
      port = std::atoi(argv[i + 1]);
    } else if (flag == "--answers") {
      std::stringstream list(argv[i + 1]);
      for (std::string item; std::getline(list, item, ',');) answers.push_back(std::atoi(item.c_str()));
    } else {
      std::fprintf(stderr, "gm_analytics_server: unknown flag %s\n", argv[i]);
      return 2;
    }
  }
  gm::tools::AnalyticsServer server;
  // Set before the start, so even the first request gets the first scripted status.
  server.Answer(answers);
  if (!server.Start(port)) {
    std::fprintf(stderr, "gm_analytics_server: cannot listen on port %d\n", port);
    return 1;
  }
  std::printf("%s\n", server.Url().c_str());
  // Flushed at once, so a program reading the URL through a pipe need not wait for the buffer to
  // fill.
  std::fflush(stdout);
  size_t printed = 0;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto records = server.Records();
    // The list only grows, so the index marks what is new: with 3 printed and 5 kept, entries 3
    // and 4 follow.
    for (; printed < records.size(); ++printed) std::printf("%s\n", records[printed].dump().c_str());
    std::fflush(stdout);
  }
}
