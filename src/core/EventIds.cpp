/*
 * Maps an index to a fixed event id and answers state queries through a replaceable source. Each
 * query passes a neutral value and a small lambda to one helper, which calls the installed source
 * or returns the neutral value. The source is held in a single process-wide pointer, so queries
 * may run before it is installed.
 */
#include "core/EventIds.h"

#include <stdexcept>
#include <string>

namespace kestrel {

int EventIds::At(int index) {
  // The negative test comes first because the cast would turn -1 into a huge size_t. Index 6 gives
  // 11000, the first id after the six of 10000 to 10005; index 89 throws.
  if (index < 0 || static_cast<size_t>(index) >= kCount) {
    throw std::out_of_range("event id index " + std::to_string(index) + " out of range");
  }
  return kValues[static_cast<size_t>(index)];
}

namespace {

std::shared_ptr<EventIds::IStateSource>& Source() {
  static std::shared_ptr<EventIds::IStateSource> source;
  return source;
}

// R is deduced from the neutral value alone and the query's result is converted to it, so the
// 64-bit queries must pass int64_t{0}; a plain 0 would narrow their sums to int.
template <class R, class F>
R Ask(R neutral, F query) {
  EventIds::IStateSource* source = Source().get();
  return source ? query(*source) : neutral;
}

}  // namespace

void EventIds::SetStateSource(std::shared_ptr<IStateSource> source) { Source() = std::move(source); }

bool EventIds::IsBattleOptionOne() {
  // An empty optional compares unequal to any number, so having no option gives false here.
  return Ask(false, [](IStateSource& s) { return s.GetBattleOption() == 1; });
}
bool EventIds::IsBattleOptionTwo() {
  return Ask(false, [](IStateSource& s) { return s.GetBattleOption() == 2; });
}
bool EventIds::IsHoldingCurrentEquipment() {
  return Ask(false, [](IStateSource& s) { return s.IsHoldingCurrentEquipment(); });
}
bool EventIds::GetSessionFlag() {
  return Ask(false, [](IStateSource& s) { return s.GetSessionFlag(); });
}
bool EventIds::IsQueriedViewVisible() {
  return Ask(false, [](IStateSource& s) { return s.IsQueriedViewVisible(); });
}
bool EventIds::HasPositiveWeight() {
  return Ask(false, [](IStateSource& s) { return s.HasPositiveWeight(); });
}
int32_t EventIds::GetContextCountA() {
  return Ask(0, [](IStateSource& s) { return s.GetContextCount(0); });
}
bool EventIds::IsLocalCharacterFree() {
  return Ask(false, [](IStateSource& s) { return s.IsLocalCharacterFree(); });
}
int64_t EventIds::GetRecordTotal() {
  return Ask(int64_t{0}, [](IStateSource& s) { return s.GetRecordSum(kRecordNames.data(), kRecordNames.size()); });
}
int64_t EventIds::GetRecordPairTotal() {
  // Static storage lets the lambda below use the array without capturing it.
  static constexpr std::array<const char*, 2> pair = {kRecordNames[2], kRecordNames[4]};
  return Ask(int64_t{0}, [](IStateSource& s) { return s.GetRecordSum(pair.data(), pair.size()); });
}
bool EventIds::HasClientStateEntries() {
  return Ask(false, [](IStateSource& s) { return s.HasClientStateEntries(); });
}
int32_t EventIds::GetContextCountB() {
  return Ask(0, [](IStateSource& s) { return s.GetContextCount(1); });
}
bool EventIds::IsPanelAtOrigin() {
  return Ask(false, [](IStateSource& s) {
    std::optional<float> x = s.GetPanelOffset();
    // A missing panel counts as not at the origin. The limit is exclusive: 9.5 gives true, 10
    // gives false.
    return x && *x < 10.0f;
  });
}
bool EventIds::GetSlotManagerFlag() {
  return Ask(false, [](IStateSource& s) { return s.GetSlotManagerFlag(); });
}
bool EventIds::IsLocalAgentInState2() {
  return Ask(false, [](IStateSource& s) { return s.IsLocalAgentInState2(); });
}
bool EventIds::IsSlotSelectionCurrent() {
  return Ask(false, [](IStateSource& s) { return s.IsSlotSelectionCurrent(); });
}

}  // namespace kestrel
