#pragma once
// A test's own folder for whole runs of the gearmend binary: the settings files, data folders and reports of
// its runs live in it. The folder is removed after a test that passed and kept after a failure, so what the
// runs left can be looked at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/json/Json.h"
#include "support/GearmendProcess.h"

namespace gm::testing {

// One headless run's files, each a name inside the test's folder.
struct HeadlessRun {
  std::string args{};             // flags after --headless (frames, autoplay, script ...)
  std::string data = "data";      // the --data-dir folder
  std::string settings{};         // the settings file's text; empty: the run has no --settings
  std::string report = "report";  // the report is <report>.json, the settings <report>-settings.json
};

struct HeadlessResult {
  int code;
  std::string output;  // stdout and stderr together
  gm::Json report;     // discarded (not an object) when the run wrote none or a broken one
};

class GearmendRunDir {
 public:
  // <temp>/<prefix>-<pid>-<test name>, empty.
  explicit GearmendRunDir(const std::string& prefix) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? test->name() : "outside";
    for (char& c : name)
      if (c == '/') c = '_';  // parameterised tests are named "Case/0"
    dir_ = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~GearmendRunDir() {
    std::error_code ec;
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir_, ec);
  }
  GearmendRunDir(const GearmendRunDir&) = delete;
  GearmendRunDir& operator=(const GearmendRunDir&) = delete;

  const std::filesystem::path& Dir() const { return dir_; }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  std::string Text(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  gm::Json ReadJson(const std::string& name) const { return gm::Json::parse(Text(name), nullptr, false); }

  // gearmend --headless ARGS --data-dir DATA --report REPORT.json [--settings REPORT-settings.json]; a run
  // that exits with another code than 0 fails the test (pass the code wanted when it is not 0).
  HeadlessResult Headless(const HeadlessRun& run, int expectedCode = 0) const {
    std::string args = "--headless " + run.args + " --data-dir " + Path(run.data) + " --report " +
                       Path(run.report + ".json");
    if (!run.settings.empty()) {
      Write(run.report + "-settings.json", run.settings);
      args += " --settings " + Path(run.report + "-settings.json");
    }
    std::error_code ec;
    std::filesystem::remove(dir_ / (run.report + ".json"), ec);
    GearmendResult r = RunGearmend(args);
    EXPECT_EQ(r.code, expectedCode) << args << "\n" << r.output;
    return {r.code, std::move(r.output), ReadJson(run.report + ".json")};
  }

  // Stores the privacy dialog's answer in DATA first, so the runs on it start without the dialog.
  void SeedConsent(const std::string& data = "data") const {
    GearmendResult r = gm::testing::SeedConsent(Path(data));
    ASSERT_EQ(r.code, 0) << r.output;
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace gm::testing
