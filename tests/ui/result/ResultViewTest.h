#pragma once
// What the result views' tests share: the sample tables, a player on a
// manual clock, texts, the connection's session info, the team registry
// behind the application hooks and a view stage whose prefab maker the test
// sets. Header only.
#include <gtest/gtest.h>

#include <string>

#include "config/SampleTables.h"
#include "core/BattleSessionInfo.h"
#include "net/channels/PeriodicTimer.h"
#include "net/lobby/ConnectionHolder.h"
#include "session/AppHooks.h"
#include "support/FrameDriver.h"
#include "support/ViewStage.h"
#include "ui/LanguageManager.h"
#include "ui/ViewManager.h"
#include "util/TeamRegistry.h"

namespace kestrel::ui::testing {

class ResultViewTest : public ::testing::Test {
 protected:
  /// `texts` is the language file's "texts" object without its braces.
  explicit ResultViewTest(const std::string& texts) {
    frames.NewPlayer();
    LanguageManager& lm = LanguageManager::GetInstance();
    lm.Reset();
    lm.SetExpectedFileCount(1);
    EXPECT_TRUE(lm.ParseLanguageFile(R"({"texts": {"1": "English", )" + texts + "}}"));
    lm.SelectInitialLanguage(1);
    holder().SetTimerService(&timers);
    for (engine::EnumeratorPtr e = holder().Init(); e && e->MoveNext();) {
    }
    session::AppHooks::MatchFlowHooks hooks;
    hooks.teamRegistry = [this] { return &teams; };
    session::AppHooks::SetMatchFlowHooks(hooks);
  }
  ~ResultViewTest() override {
    views.CloseAll(nullptr);
    session::AppHooks::Clear();
    LanguageManager::GetInstance().Reset();
    holder().Release();
    holder().SetTimerService(nullptr);
  }
  static net::ConnectionHolder& holder() { return net::ConnectionHolder::GetInstance(); }
  static BattleSessionInfo& info() { return *holder().GetSessionInfo(); }
  template <class T>
  void Register(const char* prefab) {
    if (!views.IsViewType(typeid(T))) views.RegisterView<T>(prefab);
  }

  config::testing::ScopedSampleTables tables;
  kestrel::testing::FrameDriver frames;
  net::ManualTimerService timers;
  ViewManager& views = ViewManager::GetInstance();
  kestrel::testing::ViewStage stage;
  util::TeamRegistry teams;
};

}  // namespace kestrel::ui::testing
