/*
 * Checks how JSON content becomes game objects and how bad content is turned down. Text goes
 * through a parser that limits depth and number size, typed readers then take fields out of it,
 * and the loader builds objects and components from the result. Failures at each stage are caught
 * as FormatException and their text is searched for the file, line, object or field. A bad
 * component field is the exception: it is logged and the object stays. Most loader tests also
 * check that a refused scene leaves no root objects in the world.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "engine/core/exceptions.h"
#include "engine/core/world.h"
#include "engine/scene/component_registry.h"
#include "engine/core/log.h"
#include "engine/scene/json_content.h"
#include "engine/scene/object_loader.h"

using namespace engine;

namespace {
struct Spinner : Component {
  // Starts at 0 while Deserialize falls back to 1, so a test can tell a component that was never
  // deserialized from one whose JSON had no speed.
  float speed = 0;
  bool awokeWithChild = false;
  void Deserialize(const nlohmann::json& j) override { speed = json::Float(j, "speed", 1.0f); }
  // Looks for the child while waking, which records whether the whole subtree existed before Awake
  // was called.
  void Awake() override { awokeWithChild = GetGameObject()->FindChild("Wheel") != nullptr; }
};
// Ties the type string used in the JSON below to this class. Without it the loader would treat
// "TestSpinner" as an unknown type.
QUELLAR_REGISTER_COMPONENT(Spinner, "TestSpinner");
}  // namespace

TEST(ObjectLoader, BuildsTreeWithComponentsPlacementAndActivity) {
  World world{std::make_unique<TestClock>()};
  auto doc = nlohmann::json::parse(R"({
    "name": "Main",
    "objects": [
      { "name": "Car", "tag": "Player", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0],
        "components": [ { "type": "TestSpinner", "speed": 4.5 }, { "type": "NoSuchThing" } ],
        "children": [ { "name": "Wheel", "active": false } ] }
    ] })");
  // The unknown "NoSuchThing" component must not stop the load: the car and its other component
  // are still built.
  auto roots = ObjectLoader::LoadScene(world, doc, "Main");
  ASSERT_EQ(roots.size(), 1u);
  GameObject* car = roots[0];
  EXPECT_EQ(car->Tag(), "Player");
  EXPECT_EQ(car->Layer(), 8);
  EXPECT_EQ(car->SceneName(), "Main");
  EXPECT_NEAR(car->GetTransform().EulerAngles().y, 90, 1e-3);
  auto* s = car->GetComponent<Spinner>();
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(s->speed, 4.5f);
  EXPECT_TRUE(s->awokeWithChild);
  EXPECT_FALSE(car->FindChild("Wheel")->ActiveSelf());
  world.UnloadScene("Main");
  // Unloading only marks the objects for destruction, so the flush is needed before the world can
  // be seen to be empty.
  world.FlushDestroyed();
  EXPECT_TRUE(world.RootObjects().empty());
}

TEST(ObjectLoader, TemplatesInstantiateRepeatedlyAndBadFilesNameTheLine) {
  World world{std::make_unique<TestClock>()};
  ObjectTemplate t(nlohmann::json::parse(R"({"object": {"name": "Coin", "components": [{"type": "TestSpinner"}]}})"));
  GameObject* a = ObjectLoader::Instantiate(world, t);
  // The second copy is made from the same template with the first as its parent, which shows that
  // instantiating does not use the template up.
  GameObject* b = ObjectLoader::Instantiate(world, t, a);
  EXPECT_NE(a, b);
  EXPECT_EQ(b->Parent(), a);
  EXPECT_FLOAT_EQ(b->GetComponent<Spinner>()->speed, 1.0f);

  std::string path = ::testing::TempDir() + "/bad.object";
  // The stray word sits on the third line of the text, after the brace and the name, and the error
  // must say so.
  std::ofstream(path) << "{\n  \"name\": \"x\",\n  oops\n}\n";
  try {
    ObjectLoader::ReadJsonFile(path);
    FAIL() << "expected a format error";
  } catch (const FormatException& e) {
    EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
  }
}

namespace {
// Repeats the opening and closing parts around one inner text. Nested(2, "[", "", "]") gives
// "[[]]".
std::string Nested(int depth, const std::string& open, const std::string& inner, const std::string& close) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

// Returns the message of a FormatException, or an empty string when nothing is thrown. Other
// exception types pass through and fail the test.
std::string ErrorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const FormatException& e) {
    return e.what();
  }
  return "";
}
}  // namespace

// Every way a content file can be bad is one FormatException naming the file (and the line where
// there is one); nothing deep enough to exhaust the stack is ever built.
TEST(ContentJson, BadFilesAreNamedErrors) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> expected;  // parts of the message; empty: parses
  };
  // The accepted cases mark the edges: 2.5e38 still fits a float, and 1e-400 is too small for a
  // double but is not an error. On the other side, 1e400 overflows a double, while -4e38 fits a
  // double but not a float, whose limit is about 3.4e38.
  const Case cases[] = {
      {"comments and repeated keys", "// note\n{\"a\": 1, \"a\": 2.5e38, \"b\": [1e-400]}", {}},
      {"nested to the limit", Nested(json::kMaxContentDepth, "[", "", "]"), {}},
      {"one level too deep", Nested(json::kMaxContentDepth + 1, "[", "", "]"), {"Level.scene", "deeper than 128"}},
      {"children 100000 deep", Nested(100000, "{\"name\":\"n\",\"children\":[", "{}", "]}"),
       {"Level.scene", "deeper than 128"}},
      {"number beyond a double", "{\n\"position\": [0,\n 1e400, 0]}", {"Level.scene", "line 3", "1e400"}},
      {"huge integer digits", "{\"layer\":\n" + std::string(400, '9') + "}", {"Level.scene", "line 2"}},
      {"number beyond a float", "{\"scale\": -4e38}", {"Level.scene", "-4e38", "float"}},
      {"truncated", "{\"name\": \"x\",\n", {"Level.scene", "line 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = ErrorOf([&] { json::ParseContent(c.text, "Assets/Level.scene"); });
    EXPECT_EQ(error.empty(), c.expected.empty()) << error;
    for (const auto& part : c.expected) EXPECT_NE(error.find(part), std::string::npos) << error;
  }
  // With a repeated key the last value wins, so "a" ends as 2, just as the JSON library's own
  // parser has it.
  const auto doc = json::ParseContent("{\"a\": 1, \"a\": 2, \"v\": [1, {\"w\": true}]}", "x");
  EXPECT_EQ(doc, nlohmann::json::parse(R"({"a": 2, "v": [1, {"w": true}]})"));
}

TEST(ContentJson, NumbersOutOfTheirTypeNameTheField) {
  struct Case {
    nlohmann::json value;
    bool intFits, floatFits;
    // Compared only when the value fits; otherwise Int throws before the comparison and the 0 is a
    // filler.
    int asInt;
  };
  // Fractions are cut toward zero, so 2.7 gives 2 and -2.7 gives -2. The two int limits pass and
  // one step above the upper limit fails, though it is still fine as a float.
  const Case cases[] = {
      {2.7, true, true, 2},
      {-2.7, true, true, -2},
      {2147483647, true, true, 2147483647},
      {-2147483648LL, true, true, -2147483647 - 1},
      {2147483648LL, false, true, 0},
      {uint64_t{18446744073709551615ULL}, false, true, 0},
      {3e9, false, true, 0},
      {-1e20, false, true, 0},
      {1e39, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    // The same value is placed as a plain field and as the middle element of a vector, so the
    // vector's error has to name the index as well: 'size[1]'.
    const nlohmann::json j = {{"count", c.value}, {"size", {1, c.value, 3}}};
    const std::string intError = ErrorOf([&] { EXPECT_EQ(json::Int(j, "count"), c.asInt); });
    EXPECT_EQ(intError.empty(), c.intFits) << intError;
    if (!c.intFits) {
      EXPECT_NE(intError.find("'count'"), std::string::npos) << intError;
    }
    const std::string floatError = ErrorOf([&] { json::Float(j, "count"); });
    EXPECT_EQ(floatError.empty(), c.floatFits) << floatError;
    const std::string vecError = ErrorOf([&] { json::Vec3(j, "size"); });
    EXPECT_EQ(vecError.empty(), c.floatFits) << vecError;
    if (!c.floatFits) {
      EXPECT_NE(vecError.find("'size[1]'"), std::string::npos) << vecError;
    }
  }
  // Other kinds keep the fallback, as before.
  const nlohmann::json j = {{"count", "7"}, {"size", "big"}};
  // A value of the wrong kind is not an error: the string "7" is not converted, and the caller's
  // default comes back.
  EXPECT_EQ(json::Int(j, "count", 5), 5);
  EXPECT_EQ(json::Vec3(j, "size", Vector3(2)), Vector3(2));
}

// Scenes and templates that nest objects too deeply are refused before they are built, with the
// file named, and leave nothing behind.
TEST(ObjectLoader, NestingIsLimitedAndNamesTheFile) {
  World world{std::make_unique<TestClock>()};
  // Wraps a leaf in the given number of parents from the inside out, so chain(63) is 64 objects
  // deep, the deepest that loads.
  auto chain = [](int depth) {
    nlohmann::json node = {{"name", "leaf"}};
    for (int i = 0; i < depth; ++i) {
      nlohmann::json parent = {{"name", "n"}, {"children", nlohmann::json::array()}};
      parent["children"].push_back(std::move(node));
      node = std::move(parent);
    }
    return nlohmann::json{{"objects", nlohmann::json::array({node})}};
  };
  auto roots = ObjectLoader::LoadScene(world, chain(63), "Assets/Deep.scene");
  ASSERT_EQ(roots.size(), 1u);
  world.DestroyImmediate(roots[0]);

  const std::string error = ErrorOf([&] { ObjectLoader::LoadScene(world, chain(1000), "Assets/Deeper.scene"); });
  EXPECT_NE(error.find("Assets/Deeper.scene"), std::string::npos) << error;
  EXPECT_NE(error.find("deeper than 64"), std::string::npos) << error;
  EXPECT_TRUE(world.RootObjects().empty());

  // Templates count too: 40 levels that include a template of 40 more.
  const std::string dir = ::testing::TempDir();
  // Each chain of 40 parents is 41 objects deep and would load by itself. Hung under the other's
  // leaf, the total passes 80, so the count has to carry on into the template.
  const nlohmann::json inner = chain(40)["objects"][0];
  std::ofstream(dir + "/inner.object") << inner.dump();
  nlohmann::json outer = chain(40);
  nlohmann::json* leaf = &outer["objects"][0];
  while (leaf->contains("children")) leaf = &(*leaf)["children"][0];
  (*leaf)["children"] = nlohmann::json::array({{{"template", dir + "/inner.object"}}});
  const std::string viaTemplate = ErrorOf([&] { ObjectLoader::LoadScene(world, outer, "Assets/Outer.scene"); });
  // The error names the template's file, where the limit was passed, and not the scene that refers
  // to it.
  EXPECT_NE(viaTemplate.find("inner.object"), std::string::npos) << viaTemplate;
  EXPECT_NE(viaTemplate.find("deeper than 64"), std::string::npos) << viaTemplate;
  EXPECT_TRUE(world.RootObjects().empty());
}

TEST(ObjectLoader, BadNumbersNameTheFileTheObjectAndTheField) {
  World world{std::make_unique<TestClock>()};
  std::vector<std::string> errors;
  // Keeps error lines only, since a component's bad field is reported through the log and never
  // reaches the caller as an exception.
  const int sink = Log::AddSink([&](LogLevel level, const std::string& line) {
    if (level >= LogLevel::Error) errors.push_back(line);
  });
  struct Case {
    nlohmann::json object;
    std::vector<std::string> thrown;  // the scene fails with these in its message; empty: it loads
    std::string logged;               // a component's bad field is logged, the object stays
  };
  // A layer can fail in two ways: 1e10 does not fit an int, while 40 does but is outside the layer
  // range. Bad fields of the object itself fail the scene; the component's bad speed does not.
  const Case cases[] = {
      {{{"name", "Car"}, {"layer", 1e10}}, {"Assets/Num.scene", "'Car'", "'layer'"}, ""},
      {{{"name", "Car"}, {"layer", 40}}, {"'Car'", "'layer'", "not a layer"}, ""},
      {{{"name", "Car"}, {"position", {0, 1e39, 0}}}, {"'Car'", "'position[1]'"}, ""},
      {{{"name", "Car"}, {"components", {{{"type", "TestSpinner"}, {"speed", -1e39}}}}},
       {},
       "'TestSpinner' on object 'Car' in 'Assets/Num.scene': Field 'speed'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object.dump());
    errors.clear();
    const nlohmann::json scene = {{"objects", nlohmann::json::array({c.object})}};
    const std::string error = ErrorOf([&] { ObjectLoader::LoadScene(world, scene, "Assets/Num.scene"); });
    for (const auto& part : c.thrown) EXPECT_NE(error.find(part), std::string::npos) << error;
    if (c.thrown.empty()) {
      EXPECT_EQ(error, "");
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(c.logged), std::string::npos) << errors[0];
      // The object did load in this case, so it is unloaded, and the step carries out the waiting
      // destroy before the check for an empty world.
      world.UnloadScene("Assets/Num.scene");
      world.Step(0.02);
    }
    EXPECT_TRUE(world.RootObjects().empty());
  }
  Log::RemoveSink(sink);
}

// A path in a content file that names a FIFO, a device or a folder is refused at once: reading one
// would block start-up or never end.
TEST(ObjectLoader, OnlyRegularFilesAreRead) {
  const std::string fifo = ::testing::TempDir() + "/content_fifo.object";
  ::unlink(fifo.c_str());
  // mkfifo fails when the path already exists, so a FIFO left by an earlier run has to be removed
  // first.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero"), ::testing::TempDir()}) {
    SCOPED_TRACE(path);
    const std::string error = ErrorOf([&] { ObjectLoader::ReadJsonFile(path); });
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  }
  World world{std::make_unique<TestClock>()};
  const nlohmann::json scene = {{"objects", {{{"template", fifo}}}}};
  // The same refusal must hold for a path reached through a scene's template entry, with the path
  // in the message.
  EXPECT_NE(ErrorOf([&] { ObjectLoader::LoadScene(world, scene, "Assets/Fifo.scene"); }).find(fifo), std::string::npos);
  ::unlink(fifo.c_str());
}
