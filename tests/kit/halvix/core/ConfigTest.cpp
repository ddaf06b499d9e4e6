/*
 * Exercises the configuration layer: property trees built from JSON, the error policy driven by
 * the diagnostics settings, the serializer working on registered types, and configuration nodes
 * that follow the current tree. JSON text is parsed into a PropertyTree, which is then queried,
 * patched, handed to Exceptions::Start or made current through Config::SetCurrent. Live objects
 * are expected to notice later changes, so several tests hold a property, node or logger across an
 * update.
 */
#include <gtest/gtest.h>

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/halvix/core/Config.h"
#include "kit/halvix/core/CoreTypes.h"
#include "kit/halvix/core/DiagnosticsConfig.h"
#include "kit/halvix/core/Exceptions.h"
#include "kit/halvix/core/Json.h"
#include "kit/halvix/core/JsonHttpContent.h"
#include "kit/halvix/core/JsonTraits.h"
#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/PropertyTree.h"
#include "kit/halvix/core/ServicesFacadeConfigNode.h"
#include "kit/halvix/core/TypeBuilder.h"
#include "platform/core/Engine.h"
#include "support/ConsoleCapture.h"

namespace Halvix {
namespace {

// A parse failure is recorded with the text that caused it, and an empty tree is returned instead
// of null so that callers can dereference the result.
std::shared_ptr<PropertyTree> Tree(const char* json) {
  auto tree = Json::GetPropertyTreeFromJson(json);
  EXPECT_TRUE(tree) << json;
  return tree ? tree : std::make_shared<PropertyTree>();
}

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { CoreTypes::Register(); }
  gm::Engine engine_;
  ConsoleCapture console_;
};

// A key that itself contains the slash wins over the nested path: "a/b" gives "whole key" although
// a also holds a subtree b. Missing steps, a step through a value (a/b/c/d) and an empty last name
// (a/) give null.
TEST_F(ConfigTest, GetPropertyWalksNestedPaths) {
  auto tree = Tree(R"({"a": {"b": {"c": "deep"}, "n": 5}, "a/b": "whole key", "flag": true})");
  struct Case {
    const char* path;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"a/b/c", "deep"},         {"a/n", "5"},
      {"a/b", "whole key"},      {"flag", "true"},
      {"z/b/c", std::nullopt},   {"a/x/c", std::nullopt},
      {"a/b/c/d", std::nullopt}, {"a/", std::nullopt},
      {"a", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto p = tree->GetProperty(std::string_view(c.path));
    ASSERT_EQ(p != nullptr, c.value.has_value());
    if (p) {
      EXPECT_EQ(p->Value(), *c.value);
    }
  }
  EXPECT_EQ(tree->GetProperty("a/missing", "fallback"), "fallback");
  EXPECT_TRUE(tree->GetPropertyTree("a/b"));
  EXPECT_FALSE(tree->GetPropertyTree("a/n"));
  EXPECT_FALSE(tree->GetPropertyTree("z/b"));
  EXPECT_TRUE(tree->ContainsPropertyKey("flag"));
  EXPECT_FALSE(tree->ContainsPropertyKey("a"));  // a subtree, not a value
  EXPECT_TRUE(tree->ContainsPropertyTreeKey("a"));
  EXPECT_FALSE(tree->ContainsPropertyTreeKey("flag"));
}

// An empty path is an invalid argument. With throwing off the call returns null, raises WouldThrow
// once and logs an error naming the parameter; with throwing on the same call throws
// std::invalid_argument.
TEST_F(ConfigTest, EmptyPathGoesThroughTheErrorPolicy) {
  auto tree = Tree(R"({"a": "1"})");
  int reported = 0;
  Exceptions::WouldThrow.Subscribe([&](std::exception_ptr e) { reported += e != nullptr; });
  EXPECT_EQ(tree->GetProperty(std::string_view("")), nullptr);
  EXPECT_EQ(reported, 1);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "Exception has not been thrown! "));
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "'key'"));

  Exceptions::Start(Tree(R"({"throwExceptions": "true"})"));
  EXPECT_THROW(tree->GetProperty(std::string_view("")), std::invalid_argument);
}

// A stored error follows the same policy: thrown again only when throwing is on, else reported; an empty
// one is never thrown.
TEST_F(ConfigTest, StoredErrorsFollowThePolicyToo) {
  int reported = 0;
  Exceptions::WouldThrow.Subscribe([&](std::exception_ptr e) { reported += e != nullptr; });
  Exceptions::Start(Tree(R"({"throwExceptions": false})"));
  EXPECT_NO_THROW(Exceptions::Throw(std::make_exception_ptr(std::runtime_error("kept"))));
  EXPECT_EQ(reported, 1);
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "Exception has not been thrown! kept"));
  Exceptions::Start(Tree(R"({"throwExceptions": true})"));
  EXPECT_THROW(Exceptions::Throw(std::make_exception_ptr(std::runtime_error("thrown"))), std::runtime_error);
  EXPECT_NO_THROW(Exceptions::Throw(std::exception_ptr()));
  Exceptions::Start(nullptr);
}

// The word true in any letter case, or a JSON true, turns throwing on; "yes", the number 1 and a
// missing key leave it off.
TEST_F(ConfigTest, ThrowExceptionsReadsTextCaseInsensitivelyAndFollowsChanges) {
  struct Case {
    const char* json;
    bool expected;
  };
  const Case cases[] = {{R"({"throwExceptions": "TRUE"})", true}, {R"({"throwExceptions": true})", true},
                        {R"({"throwExceptions": "True"})", true}, {R"({"throwExceptions": "yes"})", false},
                        {R"({"throwExceptions": 1})", false},     {R"({})", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Exceptions::Start(Tree(c.json));
    EXPECT_EQ(Exceptions::ThrowExceptions(), c.expected);
  }
  auto diagnostics = Tree(R"({"throwExceptions": "false"})");
  Exceptions::Start(diagnostics);
  EXPECT_FALSE(Exceptions::ThrowExceptions());
  // The policy is still tied to the tree passed to Start, so editing that tree changes it without
  // another Start.
  diagnostics->AddOrUpdateProperty("throwExceptions", "True");
  EXPECT_TRUE(Exceptions::ThrowExceptions());
  EXPECT_THROW(Exceptions::Throw(std::logic_error("stop here")), std::logic_error);
  diagnostics->AddOrUpdateProperty("throwExceptions", "off");
  EXPECT_NO_THROW(Exceptions::Throw(std::logic_error("logged")));
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Error, "Exception has not been thrown! logged"));
  Exceptions::Start(nullptr);
}

// Objects merge key by key while lists are replaced whole: [9] leaves nothing of [1, 2, 3], and
// level stays 1 because the patch does not mention it.
TEST_F(ConfigTest, PatchMergesInPlaceAndReplacesLists) {
  auto tree =
      Tree(R"({"diagnostics": {"throwExceptions": "false", "level": 1}, "list": [1, 2, 3], "keep": "x"})");
  // Held from before the patch, so a patch that swapped in a new property object would leave seen
  // empty.
  auto watched = tree->GetProperty(std::string_view("diagnostics/throwExceptions"));
  std::vector<std::string> seen;
  watched->ValueChanged.Subscribe([&](const std::string& v) { seen.push_back(v); });
  int objectChanged = 0;
  tree->ObjectChanged.Subscribe([&] { ++objectChanged; });

  tree->ApplyPatch(*Tree(R"({"diagnostics": {"throwExceptions": "true"}, "list": [9], "new": {"k": "v"}})"));
  EXPECT_EQ(seen, (std::vector<std::string>{"true"}));  // the live property changed, not a copy
  EXPECT_EQ(objectChanged, 1);
  EXPECT_EQ(Json::ToJsonValue(*tree),
            gm::Json::parse(R"({"diagnostics": {"throwExceptions": "true", "level": 1},
      "list": [9], "keep": "x", "new": {"k": "v"}})"));
  tree->ApplyPatch(*Tree(R"({"keep": "x"})"));
  EXPECT_EQ(objectChanged, 1);  // nothing changed
  tree->ApplyPatch(*Tree(R"({"keep": "y", "more": 2})"));
  EXPECT_EQ(objectChanged, 2);  // one notice for the whole patch
  tree->AddOrUpdateProperty("keep", "y");
  EXPECT_EQ(objectChanged, 2);  // the same value again
  tree->AddOrUpdateProperty("keep", "z");
  EXPECT_EQ(objectChanged, 3);
}

// The way back to JSON must preserve types as well as values: 2.5, false and null may not return
// as text, and an empty list stays a list. The root may also be a list.
TEST_F(ConfigTest, TreeTurnsBackIntoTheSameJson) {
  // Lists keep their order: values and subtrees mixed, and past ten items (not in text order).
  for (const char* text :
       {R"({"s": "text", "n": 2.5, "i": -3, "b": false, "z": null, "o": {"list": [1, "two", {"x": 3}, []]},
            "arr": [[1, 2], [3]]})",
        R"({"mixed": [{"x": 1}, 2, [3], "four"], "long": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]})",
        R"([{"a": 1}, 2])"}) {
    SCOPED_TRACE(text);
    auto tree = Tree(text);
    EXPECT_EQ(Json::ToJsonValue(*tree), gm::Json::parse(text));
  }
  EXPECT_EQ(Json::GetPropertyTreeFromJson("{broken"), nullptr);
}

// The non-zero default of count lets a test tell an absent field from one that was read as zero.
struct Inner {
  int count = 1;
  std::string label;
};
struct Record {
  std::string name = "default";
  double ratio = 0.5;
  bool enabled = false;
  std::vector<int> numbers;
  Inner inner;
  std::shared_ptr<Inner> optionalInner;
  std::string aliased;
};

// The serializer learns the fields of Inner and Record from their TypeBuilder registrations, so
// the fixture describes both by member pointer and removes them afterwards.
class JsonSerializerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TypeBuilder<Inner>("Tests.Inner").Field("count", &Inner::count).Field("label", &Inner::label);
    // The third argument of the last field is its JSON name: aliased is written and read as
    // ad_unit.
    TypeBuilder<Record>("Tests.Record")
        .Field("name", &Record::name)
        .Field("ratio", &Record::ratio)
        .Field("enabled", &Record::enabled)
        .Field("numbers", &Record::numbers)
        .Field("inner", &Record::inner)
        .Field("optionalInner", &Record::optionalInner)
        .Field("aliased", &Record::aliased, "ad_unit");
  }
  // The registry is static and outlives the fixture, so both names are removed by hand.
  void TearDown() override {
    TypeRegistry::Unregister("Tests.Record");
    TypeRegistry::Unregister("Tests.Inner");
  }
};

TEST_F(JsonSerializerTest, WritesFieldsAliasesAndNulls) {
  Record r;
  r.name = "quoll";
  r.numbers = {1, 2};
  r.inner.label = "in";
  r.aliased = "sq";
  // Comparing parsed JSON rather than text keeps the check independent of spacing. A null pointer
  // is written as null instead of being left out.
  auto json = gm::Json::parse(Json::SerializeToString(r));
  EXPECT_EQ(json, gm::Json::parse(R"({"name": "quoll", "ratio": 0.5, "enabled": false, "numbers": [1, 2],
      "inner": {"count": 1, "label": "in"}, "optionalInner": null, "ad_unit": "sq"})"));
  EXPECT_NE(Json::SerializeToString(r, true).find('\n'), std::string::npos);
  JsonHttpContent body(r);
  EXPECT_EQ(body.mediaType, "application/json");
  EXPECT_EQ(gm::Json::parse(body.body), json);
}

// Text is converted where the field needs a number or a flag: "0.25" becomes 0.25, "True" becomes
// true and the list ["3", 4] becomes 3 and 4. Unknown keys are ignored.
TEST_F(JsonSerializerTest, ReadsLeniently) {
  auto r = Json::DeserializeFromString<Record>(
      R"({"name": "x", "ratio": "0.25", "enabled": "True", "numbers": ["3", 4], "optionalInner": {"count": 9},
          "ad_unit": "aliased", "unknown": 1})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->name, "x");
  EXPECT_DOUBLE_EQ(r->ratio, 0.25);
  EXPECT_TRUE(r->enabled);
  EXPECT_EQ(r->numbers, (std::vector<int>{3, 4}));
  ASSERT_TRUE(r->optionalInner);
  EXPECT_EQ(r->optionalInner->count, 9);
  EXPECT_EQ(r->aliased, "aliased");
  EXPECT_EQ(r->inner.count, 1);  // absent: default

  std::string error;
  EXPECT_FALSE(Json::DeserializeFromString<Record>("{nope", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(Json::DeserializeFromString<Record>(R"({"numbers": "not a list"})"));
  // A fraction does not fit an int field and fails the whole read instead of being cut to 1.
  EXPECT_FALSE(Json::DeserializeFromString<Record>(R"({"inner": {"count": 1.5}})"));
  EXPECT_FALSE(Json::DeserializeFromString<Record>(R"({"enabled": "xrue"})"));  // every letter counts
  EXPECT_FALSE(Json::DeserializeFromString<Record>(R"({"ratio": "0.25x"})"));   // the whole text a number
  // A map takes an object (null empties it); the entries that fit are kept.
  using MapTraits = JsonTraits<std::map<std::string, int>>;
  std::map<std::string, int> map{{"old", 1}};
  // A list is the wrong shape, so the map is left as it was.
  EXPECT_FALSE(MapTraits::FromJson(gm::Json::array(), map));
  EXPECT_EQ(map, (std::map<std::string, int>{{"old", 1}}));
  // Here the old entry is gone and a stays, because 2 fits an int; b holds a list, so the result
  // is still false.
  EXPECT_FALSE(MapTraits::FromJson(gm::Json::parse(R"({"a": 2, "b": [3]})"), map));
  EXPECT_EQ(map, (std::map<std::string, int>{{"a", 2}}));
  EXPECT_TRUE(MapTraits::FromJson(gm::Json(), map));
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(Json::Escape("a\"b\\c\n"), "a\\\"b\\\\c\\n");
  EXPECT_EQ(Json::Enquote("q"), "\"q\"");
}

// A node is filled from the subtree named by its key. When the current tree is replaced, a held
// node is refreshed in place: keys present are read, absent ones return to their defaults, and
// UpdatedExternally is raised.
TEST_F(ConfigTest, NodesComeFromTheirKeyKeepDefaultsAndRefresh) {
  Config::SetCurrent(Tree(R"({"servicesFacade": {"remoteConfigHandlerTypeName": "X.Handler",
      "ignoredInitializationFailureTypes": ["A", "B"], "servicesConfig": {"assetsServiceType": "Assets"}}})"));
  auto node = Config::GetConfigNode<ServicesFacadeConfigNode>();
  EXPECT_EQ(node, Config::GetConfigNode<ServicesFacadeConfigNode>());  // cached while held
  EXPECT_TRUE(node->isUpToDateWithConfig);
  EXPECT_EQ(node->remoteConfigHandlerTypeName, "X.Handler");
  EXPECT_EQ(node->ignoredInitializationFailureTypes, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(node->servicesConfig.assetsServiceType, "Assets");
  EXPECT_FALSE(node->initializeCoreAutomatically);  // absent: default
  {
    gm::Engine next;  // a new run: a node held across it shows the packaged configuration
    EXPECT_EQ(node->remoteConfigHandlerTypeName, "");
    EXPECT_TRUE(node->initializeCoreAutomatically);
  }

  int updates = 0;
  node->UpdatedExternally.Subscribe([&] { ++updates; });
  Config::SetCurrent(Tree(R"({"servicesFacade": {"initializeCoreAutomatically": "true"}})"));
  EXPECT_EQ(updates, 1);
  EXPECT_TRUE(node->initializeCoreAutomatically);
  EXPECT_EQ(node->remoteConfigHandlerTypeName, "");  // back to its default, not the old value
  EXPECT_TRUE(node->ignoredInitializationFailureTypes.empty());

  // With useThisConfig set the node keeps its own values, so an empty tree does not reset the
  // name; the update event is still raised, taking updates to 2.
  node->useThisConfig = true;
  node->remoteConfigHandlerTypeName = "kept";
  Config::SetCurrent(Tree(R"({})"));
  EXPECT_EQ(node->remoteConfigHandlerTypeName, "kept");
  EXPECT_EQ(updates, 2);

  Config::SetCurrent(Tree(R"({"diagnostics": {"throwExceptions": true}})"));
  auto diagnostics = Config::GetDeserializedPropertyTree<DiagnosticsConfig>("diagnostics");
  EXPECT_TRUE(diagnostics->throwExceptions);
  EXPECT_TRUE(Config::GetConfigNode<DiagnosticsConfig>()->throwExceptions);

  // A node class nobody registered keeps its values and says so.
  struct Unregistered : ConfigNode {
    std::string Key() const override { return "servicesFacade"; }
  } loose;
  EXPECT_FALSE(loose.LoadFrom(*Tree(R"({"servicesFacade": {}})")));
  EXPECT_TRUE(console_.Contains(gm::LogLevel::Warning,
                                "Configuration node 'servicesFacade' is not a registered class"));
}

// No SetCurrent comes first, so these subtrees must come from the packaged file.
TEST_F(ConfigTest, BeforeAnyLoadTheCurrentTreeIsThePackagedConfiguration) {
  auto tree = Config::Current();
  EXPECT_TRUE(tree->ContainsPropertyTreeKey("servicesFacade"));
  EXPECT_TRUE(tree->ContainsPropertyTreeKey("logger"));
  EXPECT_TRUE(tree->ContainsPropertyTreeKey("diagnostics"));
}

TEST_F(ConfigTest, LoggerFollowsItsNodeWhenTheConfigurationChanges) {
  // The logger is brought up before the first change, so both filters reach it as updates to a
  // live object.
  Log::Instance();
  // Under 4 the warning is dropped and the error passes; under 7 the warning passes too, which
  // leaves two lines in the capture.
  Config::SetCurrent(Tree(R"({"logger": {"releaseBuildFilterSettings": {"typeFilter": 4}}})"));
  Log::Warning("hidden");
  Log::Error("shown");
  Config::SetCurrent(Tree(R"({"logger": {"releaseBuildFilterSettings": {"typeFilter": 7}}})"));
  Log::Warning("shown again");
  auto lines = console_.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "shown");
  EXPECT_EQ(lines[1].text, "shown again");
}

}  // namespace
}  // namespace Halvix
