// The view flag records and rule sets: resets and changes, the full rule
// set's bits and answer (with its delay on the battle clock), the state rule
// sets, and an unknown rule-set index.

#include <gtest/gtest.h>

#include "CharacterFixture.h"
#include "character/core/ViewRules.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {
namespace {

/// A view whose operations answer plain fields.
class RuleContext final : public IViewRuleContext {
 public:
  float GetValue0() const override { return value0; }
  float GetValue1() const override { return value1; }
  engine::Vector2 GetVector2() const override { return vector2; }
  int32_t GetState3() const override { return state3; }
  int32_t GetState4() const override { return state4; }
  ViewFlags& GetRecordA() override { return a; }
  ViewFlags& GetRecordB() override { return b; }
  bool GetFlag7() const override { return flag7; }
  const Equipment* GetItem8() const override { return item8; }
  float GetTime9() const override { return time9; }

  // Zeros give the full set 0x80 and 0x200, so a case below sets only the field it varies and
  // expects those two bits on top.
  float value0 = 0, value1 = 0, time9 = 0;
  engine::Vector2 vector2{};
  int32_t state3 = 0, state4 = 0;
  bool flag7 = false;
  const Equipment* item8 = nullptr;
  // Two separate records, since some rule sets write one and some the other.
  ViewFlags a, b;
};

TEST(ViewFlagsTest, ChangesAreMarkedOnlyWhenTheValueChanges) {
  ViewFlags f;
  EXPECT_TRUE(f.IsChanged()) << "new";
  // A new record already counts as changed, so the mark is cleared before each probe. Otherwise
  // the next expectation could not tell an old mark from a new one.
  f.SetChanged(false);
  f.SetBits(true, 0x8);
  EXPECT_TRUE(f.IsChanged());
  f.SetChanged(false);
  f.SetBits(true, 0x8);
  EXPECT_FALSE(f.IsChanged()) << "the bit was set already";
  // Writing the whole value follows the same rule as setting bits: 0x8 over 0x8 leaves the mark
  // clear.
  f.SetValue(0x8);
  EXPECT_FALSE(f.IsChanged());
  f.SetBits(false, 0x8);
  EXPECT_EQ(f.GetValue(), 0);
  // Extra, cached answer and mark all get values that differ from the reset ones, so each
  // expectation after Reset depends on it.
  f.SetExtra(3);
  f.SetCachedResult(true);
  f.SetChanged(false);
  f.Reset();
  EXPECT_TRUE(f.IsChanged());
  EXPECT_EQ(f.GetExtra(), 0);
  EXPECT_FALSE(f.GetCachedResult());
}

TEST(ViewRulesTest, TheFirstTwoSetsSetNoBitsAndAnswerYesAndNo) {
  RuleContext c;
  // Starting from 0x7 with the mark clear, a zero value and a set mark can only come from
  // Evaluate.
  c.a.SetValue(0x7);
  c.a.SetChanged(false);
  ViewRuleTable::Get(0).Evaluate(c, c.a);
  EXPECT_EQ(c.a.GetValue(), 0);
  EXPECT_TRUE(c.a.IsChanged());
  EXPECT_TRUE(ViewRuleTable::Get(0).Check(c));
  ViewRuleTable::Get(1).Evaluate(c, c.a);
  EXPECT_EQ(c.a.GetValue(), 0);
  EXPECT_FALSE(ViewRuleTable::Get(1).Check(c));
}

TEST(ViewRulesTest, TheFullSetsBitsAndAnswer) {
  RuleContext c;
  ViewRuleSet& full = ViewRuleTable::Get(2);
  // State 4 adds 0x1 to the resting 0x80 and 0x200, which makes 0x281 and still answers yes.
  c.state3 = 4;
  full.Evaluate(c, c.a);
  EXPECT_EQ(c.a.GetValue(), 0x281);
  EXPECT_TRUE(full.Check(c));
  EXPECT_TRUE(full.ReadResult(c, c.a));
  EXPECT_FALSE(c.a.IsChanged());
  // State 22 turns the answer to no, but ReadResult repeats the kept yes until the record is
  // marked changed. The mark is set by hand both ways here, so the result does not depend on what
  // Step4 does to it.
  c.state3 = 22;
  full.Step4(c);
  c.a.SetChanged(false);
  EXPECT_TRUE(full.ReadResult(c, c.a)) << "unchanged: the kept answer";
  c.a.SetChanged(true);
  EXPECT_FALSE(full.ReadResult(c, c.a)) << "changed: checked again";

  struct Case {
    const char* what;
    void (*set)(RuleContext&);
    int32_t bits;
    bool yes;
  };
  // The answer does not follow from the number of bits: 0x10 leaves it at yes, while 0x4, 0x8 and
  // 0x20 turn it to no. 0x100 alone also means no, but together with 0x400 it means yes again. The
  // turning value is negative, so its size counts and not its sign.
  const Case cases[] = {
      {"busy state", [](RuleContext& k) { k.state3 = 22; }, 0x4 | 0x80 | 0x200, false},
      {"moving with the item up", [](RuleContext& k) { k.state3 = 4, k.vector2 = {0.2f, 0}; }, 0x1 | 0x8 | 0x80 | 0x200,
       false},
      {"turning fast", [](RuleContext& k) { k.value0 = -1.5f; }, 0x10 | 0x80 | 0x200, true},
      {"a raised weapon", [](RuleContext& k) { k.state4 = 7; }, 0x20 | 0x80, false},
      {"state 1 clears 0x80", [](RuleContext& k) { k.state4 = 1; }, 0, true},
      {"a value without the flag", [](RuleContext& k) { k.value1 = 0.5f; }, 0x100 | 0x80 | 0x200, false},
      {"with the flag", [](RuleContext& k) { k.value1 = 0.5f, k.flag7 = true; }, 0x100 | 0x80 | 0x200 | 0x400, true},
  };
  // Each case gets a fresh context, so no bits or kept answer carry over from the case before.
  for (const Case& k : cases) {
    RuleContext x;
    k.set(x);
    full.Evaluate(x, x.a);
    EXPECT_EQ(x.a.GetValue(), k.bits) << k.what;
    EXPECT_EQ(full.Check(x), k.yes) << k.what;
  }
}

// The delay runs on the session's clock, so these rules need a battle world and not just a bare
// context.
class ViewRulesInBattle : public testing::CharacterWorld {};

TEST_F(ViewRulesInBattle, StateFiveWaitsForTheDelayAndAWeaponStateReadsTheWeaponRow) {
  Session().SetState(battle::BattleSession::kLive);
  Session().GetClock().SetTime(10);
  const float delay = settings::BattleSettings::GetInstance().CharacterCore.ViewRuleDelay;
  RuleContext c;
  c.state4 = 5;
  // The start time equals the clock, so no time has passed at the first check.
  c.time9 = 10;
  ViewRuleSet& full = ViewRuleTable::Get(2);
  // Evaluate runs once. The later checks differ only in the clock, so Check must compare the time
  // itself and not rely on a bit fixed at evaluation.
  full.Evaluate(c, c.a);
  EXPECT_EQ(c.a.GetValue() & 0x800, 0x800);
  EXPECT_FALSE(full.Check(c));
  Session().GetClock().SetTime(10 + delay * 0.9f);
  EXPECT_FALSE(full.Check(c)) << "not more than the delay yet";
  // The wait must be exceeded, so the clock goes 0.01 past it.
  Session().GetClock().SetTime(10 + delay + 0.01f);
  EXPECT_TRUE(full.Check(c));

  // State 6 without an item that has a weapon row: logged, the later bits keep their values.
  RuleContext w;
  // The item stays null, so state 6 finds no weapon row to read. Step5 is called alone to keep the
  // other steps from rewriting the preset 0x20.
  w.state4 = 6;
  w.a.SetValue(0x20);
  kestrel::testing::LogCapture log;
  full.Step5(w);
  EXPECT_TRUE(log.Contains("no weapon row"));
  EXPECT_EQ(w.a.GetValue(), 0x20) << "0x80 and 0x200 untouched";
}

TEST(ViewRulesTest, TheStateSetsMarkTheirRecordFromOperationFour) {
  struct Case {
    int index;
    int32_t state4;
    bool recordB;
    bool bit, yes;
  };
  // In set 3 the bit means yes; in sets 4 to 8 it means no. Sets 3, 4 and 6 use record A, and sets
  // 5, 7 and 8 use record B.
  const Case cases[] = {
      {3, 0, false, true, true},   {3, 3, false, false, false}, {3, 52, false, false, false},
      {4, 0, false, false, true},  {4, 2, false, true, false},  {5, 2, true, true, false},
      {6, 3, false, false, true},  {6, 9, false, true, false},  {7, 3, true, false, true},
      {8, 13, true, true, false},  {8, 23, true, true, false},  {8, 14, true, false, true},
  };
  for (const Case& k : cases) {
    RuleContext c;
    c.state4 = k.state4;
    ViewRuleSet& set = ViewRuleTable::Get(k.index);
    // Check gets only the context and picks its record itself, so the record passed here has to be
    // the one that set reads.
    set.Evaluate(c, k.recordB ? c.b : c.a);
    const ViewFlags& r = k.recordB ? c.b : c.a;
    EXPECT_EQ(r.GetValue() == 1, k.bit) << "set " << k.index << " state " << k.state4;
    EXPECT_EQ(set.Check(c), k.yes) << "set " << k.index << " state " << k.state4;
  }
  // Set 3 answers yes for every state but 3, 4, 51 and 52.
  for (int32_t s = 0; s < 60; ++s) {
    RuleContext c;
    c.state4 = s;
    ViewRuleTable::Get(3).Evaluate(c, c.a);
    EXPECT_EQ(ViewRuleTable::Get(3).Check(c), !(s == 3 || s == 4 || s == 51 || s == 52)) << s;
  }
}

TEST(ViewRulesTest, AnUnknownIndexIsLoggedAndGivesTheDefaultSet) {
  kestrel::testing::LogCapture log;
  // Comparing addresses proves that the shared set 1, which answers no, is returned and not a
  // copy. Both a too large and a negative index take this path, and each call logs its own
  // message.
  EXPECT_EQ(&ViewRuleTable::Get(9), &ViewRuleTable::Get(1));
  EXPECT_EQ(&ViewRuleTable::Get(-1), &ViewRuleTable::Get(1));
  EXPECT_EQ(log.Count("no rule set"), 2u);
}

}  // namespace
}  // namespace kestrel::character
