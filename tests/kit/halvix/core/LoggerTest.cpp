/*
 * Checks which outputs a message reaches and with what text. Most tests build a logger with an
 * empty loader list, add a configuration whose output captures messages, log from the call sites
 * below and read back what was captured. A configuration judges a message by its type filter and
 * by the most specific rule that matches a category of the calling function; a message that no
 * rule matches is not held back by the rules. The last tests use the process-wide logger, which
 * outlives them, so they take their configurations out again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kit/halvix/core/CallerCategories.h"
#include "kit/halvix/core/DefaultOutputConfig.h"
#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/Logger.h"
#include "kit/halvix/core/LoggerConfiguratorConfigNode.h"
#include "platform/core/Object.h"
#include "support/CapturingOutput.h"
#include "support/ConsoleCapture.h"

using namespace Halvix::FilteredLogger;

// Call sites in the namespaces the rules name; their categories come from where they are written.
namespace Halvix::CrossPromo {
// The namespace, struct and method names are part of the category, for example
// Halvix.CrossPromo.Banner.Show, so renaming or moving any of them can change which rules match.
struct Banner {
  static void Show(Logger& logger, Severity severity, uint32_t priority = 0) {
    logger.Log("banner", priority, severity);
  }
  // The query is made inside this function so that it is judged by Banner's categories, not by
  // those of the test.
  static bool Query(const std::shared_ptr<ILoggerOutputConfig>& config, Severity severity) {
    return Halvix::Log::CanDisplayLog(config, severity);
  }
  static void Warn() { Halvix::Log::Warning("banner warning"); }
  static void WarnAbout(const gm::Object& o) { Halvix::Log::Warning("about", &o); }
  static void WarnAbout(const gm::Object& o, int priority) {
    Halvix::Log::Warning("about, urgent", priority, &o);
  }
  // The concurrency test reads the number back, so the leading n followed by digits is a format to
  // keep.
  static void Numbered(Logger& logger, int n) { logger.Log("n" + std::to_string(n), 0, Severity::Warning); }
};
}  // namespace Halvix::CrossPromo
namespace Halvix::Privacy {
struct ConsentService {
  static void Initialize(Logger& logger, Severity severity) { logger.Log("consent", 0, severity); }
  static bool Query(const std::shared_ptr<ILoggerOutputConfig>& config, Severity severity) {
    return Halvix::Log::CanDisplayLog(config, severity);
  }
  static void Warn() { Halvix::Log::Warning("consent warning"); }
};
}  // namespace Halvix::Privacy

namespace {

// minimumPriority is an inclusive lower bound; at the default of 0 no priority is too low, since
// priorities are unsigned.
CategoryConfig Rule(std::string category, Severity filter, uint32_t minimumPriority = 0) {
  CategoryConfig c;
  c.category = std::move(category);
  c.logTypeFilter = filter;
  c.minimumPriority = minimumPriority;
  return c;
}

class LoggerTest : public ::testing::Test {
 protected:
  // Outputs are made from the class name in a configuration, so the class has to be registered
  // before a test adds one.
  void SetUp() override { CapturingOutput::Register(); }

  // A logger without loaders (only the built-in output), and a capturing configuration added to it.
  std::shared_ptr<TestOutputConfig> AddCapture(Logger& logger, std::vector<CategoryConfig> rules = {},
                                               Severity filter = DefaultSeverityFilter) {
    auto config = std::make_shared<TestOutputConfig>();
    // An empty list leaves the configuration's own default categories in place rather than
    // clearing them.
    if (!rules.empty()) config->categories = std::move(rules);
    config->typeFilter = filter;
    logger.AddConfig(config);
    return config;
  }
  CapturingOutput& Output(Logger& logger, const std::shared_ptr<TestOutputConfig>& config) {
    // The returned reference does not keep the output alive: the local pointer is released on
    // return, so use the reference only while the logger still holds the output.
    auto out = std::dynamic_pointer_cast<CapturingOutput>(logger.OutputOf(config.get()));
    EXPECT_TRUE(out);
    return *out;
  }

  ConsoleCapture console_;
};

TEST_F(LoggerTest, WithoutLoadersEverySeverityReachesTheConsoleOnce) {
  Logger logger{Logger::LoaderList{}};
  EXPECT_TRUE(logger.AutogenerateCategories());
  // Null although the built-in output is active and writes the lines below.
  EXPECT_EQ(logger.DefaultOutputConfiguration(), nullptr);
  EXPECT_TRUE(logger.CanDisplayLog(0, Severity::Info));
  logger.Log("i", 0, Severity::Info);
  logger.Log("w", 0, Severity::Warning);
  logger.Log("e", 0, Severity::Error);
  auto lines = console_.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].level, gm::LogLevel::Info);
  EXPECT_EQ(lines[0].text, "i");  // nothing added to the text
  EXPECT_EQ(lines[1].level, gm::LogLevel::Warning);
  EXPECT_EQ(lines[2].level, gm::LogLevel::Error);
}

TEST_F(LoggerTest, ReleaseSettingsDropInfoEverywhere) {
  Logger logger{Logger::LoaderList{}};
  auto node = std::make_shared<LoggerConfiguratorConfigNode>();  // defaults: release = Warning + Error
  EXPECT_EQ(node->TypeFilter(), Severity::Warning | Severity::Error);
  logger.AddConfig(node);
  EXPECT_EQ(logger.ActiveConfigs().size(), 1u);  // the built-in output is replaced
  logger.Log("dropped", 0, Severity::Info);
  logger.Log("kept", 0, Severity::Warning);
  auto lines = console_.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "kept");
  EXPECT_FALSE(logger.CanDisplayLog(0, Severity::Info));
}

TEST_F(LoggerTest, MostSpecificRuleDecides) {
  Logger logger{Logger::LoaderList{}};
  // Listed least specific first: the logger sorts by segment count.
  auto config =
      AddCapture(logger, {Rule("Halvix", Severity::Error), Rule("Halvix.CrossPromo", Severity::All)});
  // Banner.Show matches both rules, and the two-segment one, All, lets the warning through.
  // ConsentService matches Halvix alone, which takes errors, so its warning is dropped and its
  // error kept.
  Halvix::CrossPromo::Banner::Show(logger, Severity::Warning);
  Halvix::Privacy::ConsentService::Initialize(logger, Severity::Warning);
  Halvix::Privacy::ConsentService::Initialize(logger, Severity::Error);
  EXPECT_EQ(Output(logger, config).Messages(), (std::vector<std::string>{"banner", "consent"}));
  EXPECT_EQ(Output(logger, config).Lines()[1].severity, Severity::Error);
}

TEST_F(LoggerTest, RulePriorityThreshold) {
  Logger logger{Logger::LoaderList{}};
  auto config = AddCapture(logger, {Rule("Halvix.CrossPromo.Banner", Severity::All, 2)});
  // Priorities 0 and 1 fall below the rule's 2 and are dropped; 2 itself passes, as the threshold
  // is inclusive.
  for (uint32_t p : {0u, 1u, 2u, 5u}) Halvix::CrossPromo::Banner::Show(logger, Severity::Info, p);
  auto lines = Output(logger, config).Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].priority, 2u);
  EXPECT_EQ(lines[1].priority, 5u);
  // Another category is not held to it.
  Halvix::Privacy::ConsentService::Initialize(logger, Severity::Info);
  EXPECT_EQ(Output(logger, config).Count(), 3u);
}

TEST_F(LoggerTest, EachConfigurationDecidesForTheSameCallSite) {
  // Loggers made one after another (often at the same addresses) with opposite rules for one call site.
  for (int round = 0; round < 6; ++round) {
    const bool allow = round % 2 == 0;
    Logger logger{Logger::LoaderList{}};
    auto config =
        AddCapture(logger, {Rule("Halvix.CrossPromo.Banner", allow ? Severity::All : Severity::None)});
    // A verdict remembered from the previous round's logger would give the opposite count: even
    // rounds expect 1, odd rounds 0.
    Halvix::CrossPromo::Banner::Show(logger, Severity::Warning);
    EXPECT_EQ(Output(logger, config).Count(), allow ? 1u : 0u) << round;
  }
}

TEST_F(LoggerTest, CategoriesOffMeansRulesDoNotApply) {
  Logger logger{Logger::LoaderList{}};
  auto config = AddCapture(logger, {Rule("Halvix", Severity::None)});
  logger.SetAutogenerateCategories(false);
  // With deriving off the call has no category, so the rule that drops everything finds nothing to
  // match. Once deriving is on again, the same call is dropped and the count stays at 1.
  Halvix::CrossPromo::Banner::Show(logger, Severity::Error);
  EXPECT_EQ(Output(logger, config).Count(), 1u);
  logger.SetAutogenerateCategories(true);
  Halvix::CrossPromo::Banner::Show(logger, Severity::Error);
  EXPECT_EQ(Output(logger, config).Count(), 1u);
  // Categories given by the caller are used even without deriving.
  logger.SetAutogenerateCategories(false);
  std::vector<std::string> given{"Halvix"};
  EXPECT_FALSE(logger.CanDisplayLog(config.get(), 0, Severity::Error, &given));
  std::vector<std::string> none;
  EXPECT_TRUE(logger.CanDisplayLog(config.get(), 0, Severity::Error, &none));
  // The same switch on the process-wide logger.
  const bool was = Halvix::Log::AutogenerateCategories();
  for (bool value : {false, true}) {
    Halvix::Log::SetAutogenerateCategories(value);
    EXPECT_EQ(Halvix::Log::AutogenerateCategories(), value);
  }
  Halvix::Log::SetAutogenerateCategories(was);
}

TEST_F(LoggerTest, DuplicateCategoriesWarnOnceAndFirstSortedWins) {
  Logger logger{Logger::LoaderList{}};
  // Sorting by segment count puts both Halvix.CrossPromo rules ahead of both Halvix rules, and
  // equal names keep their listed order. So None is kept for Halvix.CrossPromo and All for Halvix,
  // and one warning names both in that sorted order.
  auto config =
      AddCapture(logger, {Rule("Halvix.CrossPromo", Severity::None), Rule("Halvix", Severity::All),
                          Rule("Halvix.CrossPromo", Severity::All), Rule("Halvix", Severity::None)});
  auto warnings = console_.Lines();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].level, gm::LogLevel::Warning);
  const std::string text = warnings[0].text;
  EXPECT_TRUE(text.starts_with("Output config '"));
  EXPECT_NE(
      text.find("' contains duplicate categories:\nHalvix.CrossPromo\nHalvix\nFirst found category will be "
                "used and duplicates will be removed."),
      std::string::npos)
      << text;
  // The first "Halvix.CrossPromo" (drop everything) is the one kept.
  Halvix::CrossPromo::Banner::Show(logger, Severity::Error);
  EXPECT_EQ(Output(logger, config).Count(), 0u);
  // Passes by the first Halvix rule, All; the later one, None, would have dropped it.
  Halvix::Privacy::ConsentService::Initialize(logger, Severity::Error);
  EXPECT_EQ(Output(logger, config).Count(), 1u);
}

TEST_F(LoggerTest, BuilderRunsOncePerAcceptingOutputOnly) {
  Logger logger{Logger::LoaderList{}};
  auto errorsOnly = AddCapture(logger, {}, Severity::Error);
  int calls = 0;
  auto builder = [&] {
    ++calls;
    return std::string("built");
  };
  // The capturing configuration takes errors and has replaced the built-in output, so nothing
  // accepts Info and the text is not built.
  logger.Log(MessageBuilder(builder), 0, Severity::Info);
  EXPECT_EQ(calls, 0);
  auto second = std::make_shared<TestOutputConfig>();
  second->outputType = DefaultOutputConfig::EngineConsoleOutputType;
  logger.AddConfig(second);
  logger.Log(MessageBuilder(builder), 0, Severity::Error);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(Output(logger, errorsOnly).Messages(), (std::vector<std::string>{"built"}));
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "built"));
}

// Counts through a pointer so that ToString can be const and a copy still reports to the same
// counter.
struct Counted {
  int* calls;
  std::string ToString() const {
    ++*calls;
    return "counted";
  }
};

TEST_F(LoggerTest, FormatOnlyWhenAcceptedAndPlainArrayFormUnchanged) {
  Logger logger{Logger::LoaderList{}};
  auto config = AddCapture(logger, {}, Severity::Warning);
  int calls = 0;
  Counted c{&calls};
  const Halvix::Utility::FormatArg args[] = {c, 3};
  MessageArgs m{"{0} x{1}", args, 2};
  logger.LogFormat(m, 0, Severity::Info);
  EXPECT_EQ(calls, 0);
  logger.LogFormat(m, 0, Severity::Warning);
  EXPECT_EQ(calls, 1);
  // The array form without arguments, and the argument count of 0 below, both leave the text as
  // written, braces included, even when values are at hand.
  MessageArgs plain{"no {placeholders} here", std::span<const Halvix::Utility::FormatArg>(),
                    MessageArgs::ArrayForm};
  logger.LogFormat(plain, 0, Severity::Warning);
  MessageArgs zero{"{0} stays", args, 0};
  logger.LogFormat(zero, 0, Severity::Warning);
  EXPECT_EQ(Output(logger, config).Messages(),
            (std::vector<std::string>{"counted x3", "no {placeholders} here", "{0} stays"}));
}

TEST_F(LoggerTest, AddingTwiceWarnsAndRemovingBringsBuiltInBackAtTheEnd) {
  Logger logger{Logger::LoaderList{}};
  auto keeper = std::make_shared<TestOutputConfig>();
  // This one lets the built-in output stay; the one added below by AddCapture does not, and its
  // arrival removes the built-in from the list.
  keeper->disableBuiltIn = false;
  logger.AddConfig(keeper);
  EXPECT_EQ(logger.ActiveConfigs(), (std::vector<Logger::ConfigPtr>{logger.BuiltInConfig(), keeper}));
  auto replacing = AddCapture(logger);
  EXPECT_EQ(logger.ActiveConfigs(), (std::vector<Logger::ConfigPtr>{keeper, replacing}));
  EXPECT_EQ(logger.DefaultOutputConfiguration(), replacing.get());
  // Both capture configurations share one output instance (same class).
  EXPECT_EQ(logger.OutputOf(keeper.get()), logger.OutputOf(replacing.get()));

  console_.Clear();
  logger.AddConfig(replacing);
  EXPECT_EQ(logger.ActiveConfigs().size(), 2u);
  auto lines = Output(logger, replacing).Messages();
  // One warning, counted twice: both configurations accept it and write into the same output
  // instance.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "You are trying to load already loaded config."), 2);

  logger.RemoveConfig(replacing);
  // With the configuration that displaced it gone, the built-in returns behind keeper, not to its
  // former first place.
  EXPECT_EQ(logger.ActiveConfigs(), (std::vector<Logger::ConfigPtr>{keeper, logger.BuiltInConfig()}));
  EXPECT_EQ(logger.DefaultOutputConfiguration(), logger.BuiltInConfig().get());
}

TEST_F(LoggerTest, UnknownOutputClassIsSkipped) {
  Logger logger{Logger::LoaderList{}};
  auto config = std::make_shared<TestOutputConfig>();
  // The configuration still displaces the built-in output, so the message below does not fall back
  // to the console.
  config->outputType = "No.Such.Output";
  logger.AddConfig(config);
  EXPECT_EQ(logger.OutputOf(config.get()), nullptr);
  logger.Log("nowhere", 0, Severity::Error);  // accepted but has no output: not written, no failure
  EXPECT_EQ(console_.Lines().size(), 0u);
}

// Returns what the test has put into its fields; a null config stands for a loader that yields
// nothing.
class ScriptedLoader : public ILoggerOutputConfigLoader {
 public:
  ConfigPtr config;
  bool autogenerate = false;
  bool AutogenerateCategories() const override { return autogenerate; }
  ConfigPtr Load() override { return config; }
};

TEST_F(LoggerTest, LoadersAddTheirConfigsAndFollowChanges) {
  auto a = std::make_shared<ScriptedLoader>();
  a->config = std::make_shared<TestOutputConfig>();
  auto b = std::make_shared<ScriptedLoader>();  // yields nothing
  b->autogenerate = true;
  // b asks for derived categories but returns no configuration, so at load its wish is ignored and
  // a's false stands.
  Logger logger{Logger::LoaderList{a, b}};
  EXPECT_EQ(logger.ActiveConfigs(), (std::vector<Logger::ConfigPtr>{a->config}));
  EXPECT_FALSE(logger.AutogenerateCategories());  // only loaders that yielded count at load

  auto next = std::make_shared<TestOutputConfig>();
  a->LoggerOutputConfigChangedFrom.Raise(next, a->config);
  EXPECT_EQ(logger.ActiveConfigs(), (std::vector<Logger::ConfigPtr>{next}));
  EXPECT_TRUE(logger.AutogenerateCategories());  // after a change: every loader counts
}

// Four threads log numbered messages while the configuration changes under them: the stable output gets
// every message exactly once, none lost and none doubled.
TEST_F(LoggerTest, LoggingWhileConfigurationChangesIsSafe) {
  Logger logger{Logger::LoaderList{}};
  auto stable = AddCapture(logger, {Rule("Halvix.CrossPromo", Severity::All)});
  constexpr int kThreads = 4, kEach = 1500;
  // Holds the writers back until all threads have been started, so that their logging overlaps.
  std::atomic<bool> go{false};
  std::atomic<int> done{0};
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t)
    writers.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      // Thread t owns the numbers t * 1500 to t * 1500 + 1499, for instance 3000 to 4499 for t =
      // 2, so no number is used twice.
      for (int i = 0; i < kEach; ++i) Halvix::CrossPromo::Banner::Numbered(logger, t * kEach + i);
      ++done;
    });
  go = true;
  int changes = 0;
  // Goes on until the writers are done and at least 300 changes were made, so that the changes
  // span the whole time of logging.
  while (done.load() < kThreads || changes < 300) {
    auto extra = std::make_shared<TestOutputConfig>();
    // extra shares its output instance with stable, being of the same class. Its rule takes errors
    // only, so the numbered warnings are not written a second time through it.
    extra->categories = std::vector<CategoryConfig>{Rule("Halvix", Severity::Error)};
    logger.AddConfig(extra);
    logger.RemoveConfig(extra);
    ++changes;
  }
  for (auto& w : writers) w.join();
  std::vector<int> seen(kThreads * kEach, 0);
  int foreign = 0;
  for (auto& l : Output(logger, stable).Lines()) {
    int n = l.message.size() > 1 && l.message[0] == 'n' ? std::stoi(l.message.substr(1)) : -1;
    if (n >= 0 && n < kThreads * kEach)
      ++seen[static_cast<size_t>(n)];
    else
      ++foreign;
  }
  EXPECT_EQ(foreign, 0);
  // All 4 x 1500 = 6000 entries must be exactly 1: a lost message leaves 0, a doubled one gives 2.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), kThreads * kEach) << "lost or doubled messages";
}

TEST(CallerCategoriesTest, FromSignatures) {
  struct Case {
    const char* signature;
    const char* full;
    size_t count;
  };
  // Return types, parameters, template arguments and lambda suffixes leave no trace in the name,
  // and an anonymous namespace adds no segment: Halvix::{anonymous}::Helper gives Halvix.Helper
  // with count 2. The angle bracket in operator> and operator-> belongs to the name and must not
  // be taken for a template list.
  const Case cases[] = {
      {"void Halvix::CrossPromo::Banner::Show()", "Halvix.CrossPromo.Banner.Show", 4},
      {"static void Halvix::Core::Initialize(std::function<void(bool)>)", "Halvix.Core.Initialize", 3},
      {"virtual void Halvix::Utility::Host::OnUpdate()", "Halvix.Utility.Host.OnUpdate", 4},
      {"Halvix::Core::Core()", "Halvix.Core.Core", 3},
      {"T Halvix::Box<T>::Get() const [with T = int]", "Halvix.Box.Get", 3},
      {"std::vector<std::pair<int, int> > Halvix::A::B(int)", "Halvix.A.B", 3},
      {"Halvix::A::B()::<lambda(int)>", "Halvix.A.B", 3},
      {"void {anonymous}::Helper()", "Helper", 1},
      {"void Halvix::{anonymous}::Helper()", "Halvix.Helper", 2},
      {"void (anonymous namespace)::Helper()", "Helper", 1},
      {"void Logger::Write(int)", "Logger.Write", 2},
      {"int main()", "main", 1},
      {"bool Halvix::A::operator>(const Halvix::A&) const", "Halvix.A.operator>", 3},
      {"Halvix::B* Halvix::A::operator->()", "Halvix.A.operator->", 3},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signature);
    auto cats = CallerCategories::FromFunctionName(c.signature);
    EXPECT_EQ(cats.FullName(), c.full);
    EXPECT_EQ(cats.Count(), c.count);
  }
  auto cats = CallerCategories::FromFunctionName("void Halvix::CrossPromo::Banner::Show()");
  EXPECT_EQ(cats.ToList(),
            (std::vector<std::string>{"Halvix", "Halvix.CrossPromo", "Halvix.CrossPromo.Banner",
                                      "Halvix.CrossPromo.Banner.Show"}));
  EXPECT_TRUE(cats.Contains("Halvix.CrossPromo"));
  EXPECT_FALSE(cats.Contains("Halvix.Cross"));
  EXPECT_FALSE(cats.Contains("Halvix.CrossPromX"));  // as long as a level, other text
}

// A context object changes nothing about the priority: none given is 0.
TEST_F(LoggerTest, GlobalLogWithAContextKeepsItsPriority) {
  auto config = std::make_shared<TestOutputConfig>();
  // The rule asks for priority 1, so the call without a priority, which counts as 0, is dropped
  // and the one given 1 passes.
  config->categories = std::vector<CategoryConfig>{Rule("Halvix", Severity::All, 1)};
  config->disableBuiltIn = false;
  Halvix::Log::AddConfig(config);
  gm::Object context;
  Halvix::CrossPromo::Banner::WarnAbout(context);
  Halvix::CrossPromo::Banner::WarnAbout(context, 1);
  auto out = std::dynamic_pointer_cast<CapturingOutput>(Halvix::Log::Instance()->OutputOf(config.get()));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->Messages(), (std::vector<std::string>{"about, urgent"}));
  Halvix::Log::RemoveConfig(config);
}

TEST_F(LoggerTest, GlobalLogTakesCategoriesFromEachCallSite) {
  ASSERT_NE(Halvix::Log::Instance(), nullptr);
  EXPECT_TRUE(Halvix::Log::IsCreated());
  auto config = std::make_shared<TestOutputConfig>();
  // Banner falls under its own rule, All; ConsentService falls under Halvix, so its warning is
  // dropped; the test body matches no rule and passes.
  config->categories = std::vector<CategoryConfig>{Rule("Halvix", Severity::Error),
                                                   Rule("Halvix.CrossPromo.Banner", Severity::All)};
  config->disableBuiltIn = false;
  Halvix::Log::AddConfig(config);
  Halvix::CrossPromo::Banner::Warn();
  Halvix::Privacy::ConsentService::Warn();
  Halvix::Log::Warning("from the test body");  // not in namespace Halvix: no rule matches
  auto out = std::dynamic_pointer_cast<CapturingOutput>(Halvix::Log::Instance()->OutputOf(config.get()));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->Messages(), (std::vector<std::string>{"banner warning", "from the test body"}));
  // Filter queries are judged by their own call site too.
  EXPECT_TRUE(Halvix::CrossPromo::Banner::Query(config, Severity::Warning));
  EXPECT_FALSE(Halvix::Privacy::ConsentService::Query(config, Severity::Warning));
  EXPECT_TRUE(Halvix::Privacy::ConsentService::Query(config, Severity::Error));
  Halvix::Log::RemoveConfig(config);
}

}  // namespace
