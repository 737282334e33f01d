// What scripts rely on in the real scene: every operation that a button binds exists under that
// name and takes the argument the button gives it, so `call` reaches everything a button does;
// every component field that the scene wired resolves as a script target.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

#include "app/game_session.h"
#include "app/script_runner.h"
#include "platform/engine/component.h"
#include "platform/engine/scene_fields.h"
#include "platform/ui/button.h"
#include "support/game_harness.h"

namespace {

using testing_support::GameHarness;
using testing_support::HarnessOptions;

void Walk(platform::GameObject& obj, const std::function<void(platform::GameObject&)>& fn) {
  fn(obj);
  for (const auto& child : obj.children()) Walk(*child, fn);
}

class SceneReachability : public ::testing::TestWithParam<bool> {};

TEST_P(SceneReachability, EveryButtonBindingIsACallableOperation) {
  HarnessOptions options;
  options.scene.dev_tools = GetParam();
  GameHarness game(options);
  platform::Scene& scene = *game.engine().scene();
  int bindings = 0;
  Walk(scene.root(), [&](platform::GameObject& obj) {
    auto* button = obj.GetComponent<platform::Button>();
    if (!button) return;
    for (const auto& b : button->bindings()) {
      ++bindings;
      const platform::Operation* op = scene.FindOperation(b.operation);
      ASSERT_NE(op, nullptr) << obj.Path() << " binds unknown operation " << b.operation;
      EXPECT_EQ(op->takes_int, b.arg.has_value())
          << obj.Path() << " binds " << b.operation << (b.arg ? " with" : " without")
          << " an argument";
      // The script parser accepts the line a tester would write for it.
      std::string line = "call " + b.operation + (b.arg ? " " + std::to_string(*b.arg) : "");
      auto parsed = app::ParseScriptLine(line);
      EXPECT_TRUE(parsed.command) << line << ": " << parsed.error;
    }
  });
  EXPECT_GT(bindings, 0);
}

TEST_P(SceneReachability, EveryWiredFieldIsAScriptTarget) {
  testing_support::TempDir dir;
  app::SessionConfig config;
  config.data_dir = dir.path() / "data";
  config.dev = GetParam();
  config.log_level = platform::LogLevel::Off;
  config.fake_clock_start = platform::LocalTime{};
  std::string error;
  auto session = app::GameSession::Open(config, &error);
  ASSERT_TRUE(session) << error;
  session->Boot();

  // One `active` query per wired reference, each component addressed as Class#K.
  std::map<std::string, int, std::less<>> seen;
  std::string script;
  int lines = 0;
  for (platform::Component* c : session->engine().scene()->ComponentsInOrder()) {
    const int k = seen[std::string(c->ClassName())]++;
    platform::SceneFields& fields = c->fields();
    for (const std::string& name : fields.Names()) {
      const bool list = fields.IsList(name);
      for (std::size_t i = 0; i < fields.Size(name); ++i) {
        script += "active " + std::string(c->ClassName()) + "#" + std::to_string(k) + "." + name +
                  (list ? "[" + std::to_string(i) + "]" : "") + "\n";
        ++lines;
      }
    }
  }
  std::istringstream in(script);
  std::ostringstream out, err;
  app::ScriptRunner runner(*session, out);
  EXPECT_EQ(runner.Run(in, "fields", err), 0) << err.str();
  const std::string answers = out.str();
  EXPECT_EQ(std::count(answers.begin(), answers.end(), '\n'), lines);
  EXPECT_GT(lines, 0);
}

INSTANTIATE_TEST_SUITE_P(DevTools, SceneReachability, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithDevTools" : "Player"; });

}  // namespace
