// A buff's screen overlay in a running battle (its alpha by value, cap, fade
// and the suppress flag; attached through the status panel in its own test),
// the side of a result record and the switch that follows it.
#include <gtest/gtest.h>

#include "battle/BattleFixture.h"
#include "battle/buffs/BuffSet.h"
#include "config/tables/battle_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "engine/ui/Graphic.h"
#include "net/channels/PeriodicTimer.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/lobby.gen.h"
#include "ui/battle/BuffOverlay.h"

namespace kestrel::ui {
namespace {

class BuffOverlayTest : public battle::testing::BattleFixture {
 protected:
  BuffOverlayTest() {
    root = engine::GameObject::Create("Overlay");
    root->AddComponent<engine::Image>();
  }
  ~BuffOverlayTest() override {
    BuffOverlay::SetSuppressSource(nullptr);
    engine::Object::DestroyImmediate(root.get());
  }
  /// A buff of value `value` started at `start` (no row: it does not grow).
  battle::Buff MakeBuff(float start, float value) {
    battle::Buff buff(nullptr, 1);
    battle::BuffData data;
    data.StartTime = start;
    data.Duration = 10;
    data.StartValue = value;
    buff.SetData(data);
    return buff;
  }
  static config::ConfigRow14 Row(float cap, float fadeIn, int suppressible) {
    config::ConfigRow14 row;
    row.SetColumn3(cap);
    row.SetColumn4(fadeIn);
    row.SetColumn5(suppressible);
    return row;
  }
  float Alpha() { return root->GetComponent<engine::Image>()->color().a; }
  engine::Ref<engine::GameObject> root;
};

TEST_F(BuffOverlayTest, AlphaIsTheCappedValueFadedInAndSuppressedOnlyWhereTheRowAllows) {
  LiveAt(10);
  const struct {
    float now, start, value, cap, fadeIn;
    int suppressible;
    bool flag;
    float alpha, shownValue, progress;
  } cases[] = {
      {10, 0, 0.9f, 0.6f, 0, 0, false, 0.6f, 0.6f, 1},      // no fade: min(value, cap)
      {10, 0, 0.4f, 0.6f, 0, 0, false, 0.4f, 0.4f, 1},
      {10, 9, 1, 1, 2, 0, false, 0.5f, 1, 0.5f},            // half of a 2 s fade-in
      {10, 9, 1, 0.6f, 2, 0, false, 0.3f, 0.6f, 0.5f},      // half of the fade-in of the capped value
      {10, 5, 1, 1, 2, 0, false, 1, 1, 1},                  // fade-in over, buff still on: full, not 2.5
      {10, 5, 0.4f, 0.6f, 2, 0, false, 0.4f, 0.4f, 1},      // the value, never more after the fade-in
      {10, 8, 0.2f, 0.6f, 4, 0, false, 0.1f, 0.2f, 0.5f},   // half way: half the value
      {16, 5, 0.4f, 0.6f, 2, 0, false, 0.4f, 0.4f, 1},      // past the buff's end (15): the value
      {10, 8, 0.4f, 0.6f, -1, 0, false, 0.4f, 0.4f, 1},     // a length below 0: full at once
      {10, 0, 150, 100, 5, 0, false, 100, 100, 1},          // a value cap above 1 (the sample shield's)
      {10, 0, 0.9f, 0.6f, 0, 0, true, 0.6f, 0.6f, 1},       // not suppressible: the flag does nothing
      {10, 0, 0.9f, 0.6f, 0, 1, true, 0, 0.6f, 1},          // suppressed: shown as 0, value and progress kept
  };
  for (const auto& c : cases) {
    LiveAt(c.now);
    BuffOverlay::SetSuppressSource([&c] { return c.flag; });
    battle::Buff buff = MakeBuff(c.start, c.value);
    config::ConfigRow14 row = Row(c.cap, c.fadeIn, c.suppressible);
    BuffOverlay overlay(&buff, &row, root);
    overlay.Tick();
    EXPECT_NEAR(Alpha(), c.alpha, 1e-5f) << "start " << c.start << " suppressible " << c.suppressible;
    EXPECT_NEAR(overlay.shown().value, c.shownValue, 1e-5f) << "start " << c.start << " cap " << c.cap;
    EXPECT_NEAR(overlay.shown().progress, c.progress, 1e-5f) << "start " << c.start << " length " << c.fadeIn;
  }
}

TEST(SideResolverTest, TheRecordsLeaderIsTheLocalSideAndEqualFieldsToo) {
  net::ManualTimerService timers;
  net::ConnectionHolder& holder = net::ConnectionHolder::GetInstance();
  holder.SetTimerService(&timers);
  for (engine::EnumeratorPtr e = holder.Init(); e && e->MoveNext();) {
  }
  holder.GetSessionInfo()->SetSide(2);
  net::LobbyRecord111 record;
  const struct {
    int64_t a, b;
    int side;
  } cases[] = {{3, 1, 2}, {2, 2, 2}, {1, 3, 1}};
  auto switchObject = engine::GameObject::Create("Switch");
  auto sideSwitch = switchObject->AddComponent<SideSwitch>();
  sideSwitch->first = engine::GameObject::Create("First");
  sideSwitch->second = engine::GameObject::Create("Second");
  for (const auto& c : cases) {
    record.SetField0(c.a);
    record.SetField1(c.b);
    EXPECT_EQ(SideResolver::ResolveSide(record), c.side) << c.a << ":" << c.b;
    sideSwitch->Apply(record);
    EXPECT_EQ(sideSwitch->first->activeSelf(), c.side == 1);
    EXPECT_EQ(sideSwitch->second->activeSelf(), c.side != 1);
  }
  EXPECT_EQ(SideResolver::OtherSide(1), 2);
  EXPECT_EQ(SideResolver::OtherSide(0), 1);
  for (auto go : {sideSwitch->first, sideSwitch->second, switchObject}) engine::Object::DestroyImmediate(go.get());
  holder.Release();
  holder.SetTimerService(nullptr);
}

}  // namespace
}  // namespace kestrel::ui
