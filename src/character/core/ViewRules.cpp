/*
 * Derives a yes/no answer about an item's pose in two stages: Evaluate clears a record and lets
 * the steps turn readings of the context into bits, then ReadResult turns the bits into an answer
 * and keeps it until the record is marked changed again. The rule sets hold no data of a
 * particular view, so one table of shared instances can serve all callers. The steps choose record
 * A or B through the context themselves, so the record handed to Evaluate and ReadResult must be
 * the one that the chosen rule set writes.
 */
#include "character/core/ViewRules.h"

#include <cmath>
#include <initializer_list>
#include <memory>

#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/core/Equipment.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "core/Log.h"
#include "engine/Mathf.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

void ViewFlags::SetValue(int32_t v) {
  // An equal value neither sets nor clears the mark, so repeating a bit that is already in place
  // does not cost another Check.
  if (v == value_) return;
  value_ = v;
  changed_ = true;
}

// Bits outside the mask keep their state: from 0x24, turning 0x10 on gives 0x34 and turning 0x20
// off gives 0x4.
void ViewFlags::SetBits(bool on, int32_t mask) { SetValue(on ? (value_ | mask) : (value_ & ~mask)); }

void ViewFlags::Reset() {
  value_ = 0;
  extra_ = 0;
  cachedResult_ = false;
  // Set by hand because the writes above bypass SetValue; a record that was already 0 is still
  // checked again.
  changed_ = true;
}

void ViewRuleSet::Evaluate(IViewRuleContext& c, ViewFlags& record) {
  record.Reset();
  Step1(c);
  Step2(c);
  Step3(c);
  Step4(c);
  Step5(c);
  Step6(c);
}

bool ViewRuleSet::ReadResult(IViewRuleContext& c, ViewFlags& record) {
  if (record.IsChanged()) {
    // Cleared before Check runs, so a bit changed during the check would mark the record anew.
    record.SetChanged(false);
    record.SetCachedResult(Check(c));
  }
  return record.GetCachedResult();
}

namespace {

bool OneOf(int32_t v, std::initializer_list<int32_t> values) {
  for (int32_t x : values)
    if (v == x) return true;
  return false;
}

class AlwaysYes final : public ViewRuleSet {
 public:
  bool Check(IViewRuleContext&) override { return true; }
};

class AlwaysNo final : public ViewRuleSet {};

/// The full rule set: six steps on record A.
class FullRules final : public ViewRuleSet {
 public:
  // The sign does not matter and the limit itself is outside: -1.5 sets the bit, 1.0 clears it.
  void Step1(IViewRuleContext& c) override { c.GetRecordA().SetBits(std::fabs(c.GetValue0()) > 1.0f, 0x10); }
  void Step2(IViewRuleContext& c) override { c.GetRecordA().SetBits(c.GetValue1() > engine::Mathf::Epsilon, 0x100); }
  void Step3(IViewRuleContext& c) override { c.GetRecordA().SetBits(c.GetVector2().magnitude() > 0.1f, 0x8); }
  void Step4(IViewRuleContext& c) override {
    const int32_t s = c.GetState3();
    const bool busy = OneOf(s, {7, 8, 22, 23, 24, 25, 31, 32, 33, 34, 35, 36});
    c.GetRecordA().SetBits(busy, 0x4);
    c.GetRecordA().SetBits(s == 4, 0x1);
  }
  void Step5(IViewRuleContext& c) override {
    ViewFlags& r = c.GetRecordA();
    const int32_t a = c.GetState4();
    r.SetBits(a == 5, 0x800);
    if (OneOf(a, {4, 7, 8, 9, 52})) {
      r.SetBits(true, 0x20);
    } else if (a == 6) {
      const Equipment* item = c.GetItem8();
      const int32_t equipmentId = item && item->GetConfig() ? item->GetConfig()->GetId() : 0;
      auto weapons = config::ConfigTables::GetWeaponTable();
      const config::WeaponRow* w = weapons ? weapons->GetRow(equipmentId) : nullptr;
      if (!w) {
        Log::ErrorFormat("ViewRuleSet: no weapon row for equipment {0}", equipmentId);
        return;
      }
      // Other column 4 values leave 0x20 as it was, which is clear after Evaluate's reset.
      if (w->GetColumn4() == 6 || w->GetColumn4() == 7) r.SetBits(true, 0x20);
    } else {
      r.SetBits(false, 0x20);
    }
    // An inverted test: state 3 is not in the list and sets 0x80, state 45 is and clears it.
    r.SetBits(!OneOf(a, {1, 2, 45, 46, 47, 50, 56, 57, 58, 59}), 0x80);
    r.SetBits(a == 0, 0x200);
  }
  void Step6(IViewRuleContext& c) override { c.GetRecordA().SetBits(c.GetFlag7(), 0x400); }

  bool Check(IViewRuleContext& c) override {
    const int32_t v = c.GetRecordA().GetValue();
    auto has = [v](int32_t mask) { return (v & mask) != 0; };
    // The vetoes come first, in order. For example 0x89 fails the second one (0x80, 0x1 and 0x8
    // together), 0x300 fails the third, and 0x700 passes all of them because 0x400 lifts the
    // third.
    if (has(0x4) || has(0x20) || has(0x40)) return false;
    if (has(0x80) && has(0x1) && (has(0x8) || has(0x10))) return false;
    if (has(0x100) && has(0x200) && !has(0x400)) return false;
    if (!has(0x800)) return true;
    const battle::BattleSession* session = battle::ActiveBattle::GetSession();
    const float now = session ? session->GetNow() : 0.0f;
    // Only 0x800 makes the answer depend on time: with a delay of 0.5 and a start at 10, it is yes
    // once the clock is past 10.5. ReadResult keeps a no until the record is marked changed, which
    // each Evaluate does.
    return now - c.GetTime9() > settings::BattleSettings::GetInstance().CharacterCore.ViewRuleDelay;
  }
};

/// Bit 0x1 of one record from operation 4; the answer is whether that record's value is (or is not) 0.
class StateRule final : public ViewRuleSet {
 public:
  using Test = bool (*)(int32_t);
  StateRule(bool recordB, Test test, bool yesWhenZero) : recordB_(recordB), test_(test), yesWhenZero_(yesWhenZero) {}
  void Step1(IViewRuleContext& c) override { Record(c).SetBits(test_(c.GetState4()), 0x1); }
  // The whole value is compared, not just bit 0x1. With yesWhenZero, a test that holds makes the
  // answer no; without it, the same test makes it yes.
  bool Check(IViewRuleContext& c) override { return (Record(c).GetValue() == 0) == yesWhenZero_; }

 private:
  ViewFlags& Record(IViewRuleContext& c) const { return recordB_ ? c.GetRecordB() : c.GetRecordA(); }
  bool recordB_;
  Test test_;
  bool yesWhenZero_;
};

std::array<std::unique_ptr<ViewRuleSet>, ViewRuleTable::kCount> MakeTable() {
  // The position is the index callers pass, so an entry inserted in the middle shifts the later
  // ones. Entry 3 says yes for state 5 and no for state 4; entry 1 says no to everything, which is
  // what a bad index gets.
  return {
      std::make_unique<AlwaysYes>(),
      std::make_unique<AlwaysNo>(),
      std::make_unique<FullRules>(),
      std::make_unique<StateRule>(false, [](int32_t a) { return !OneOf(a, {3, 4, 51, 52}); }, false),
      std::make_unique<StateRule>(false, [](int32_t a) { return a != 0; }, true),
      std::make_unique<StateRule>(true, [](int32_t a) { return a != 0; }, true),
      std::make_unique<StateRule>(false, [](int32_t a) { return a != 0 && a != 3; }, true),
      std::make_unique<StateRule>(true, [](int32_t a) { return a != 0 && a != 3; }, true),
      std::make_unique<StateRule>(true, [](int32_t a) { return a == 13 || a == 23; }, true),
  };
}

}  // namespace

ViewRuleSet& ViewRuleTable::Get(int32_t index) {
  static const auto table = MakeTable();
  if (index < 0 || index >= kCount) {
    Log::ErrorFormat("ViewRuleTable: no rule set {0}; rule set {1} is used", index, kDefaultIndex);
    index = kDefaultIndex;
  }
  return *table[static_cast<size_t>(index)];
}

}  // namespace kestrel::character
