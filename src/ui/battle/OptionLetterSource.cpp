/*
 * Answers the panel's questions from the running battle, looking up the manager's choice anew on
 * each call instead of keeping a pointer to it. Battle options go out inside wrappers and come
 * back through Select, where Unwrap recovers the raw pointer. Without a choice, the queries built
 * on it yield an empty list, null or false.
 */
#include "ui/battle/OptionLetterSource.h"

#include "battle/BattleManager.h"
#include "battle/SceneSwitches.h"
#include "battle/context/SideControls.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "config/ConfigTables.h"
#include "config/tables/map_tables.gen.h"
#include "settings/ConfigText.h"

namespace kestrel::ui {

namespace {

class BattleOption final : public IOptionLetter {
 public:
  explicit BattleOption(battle::IChoiceOption* option) : option_(option) {}
  int64_t GetNumber() const override { return option_->GetId().ToInt64(); }
  bool IsAvailable() const override { return option_->IsAvailable(); }
  battle::IChoiceOption* option() const { return option_; }

 private:
  // Not owned: the battle's option has to be alive whenever this wrapper is called.
  battle::IChoiceOption* option_;
};

battle::IChoiceOption* Unwrap(const OptionLetterRef& ref) {
  // The cast turns a null ref, or one of another implementation, into null, and Select passes that
  // null on to the choice.
  auto* option = dynamic_cast<BattleOption*>(ref.get());
  return option ? option->option() : nullptr;
}

}  // namespace

battle::IBattleChoice* OptionLetterSource::Choice() {
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  return manager ? manager->GetChoice() : nullptr;
}

OptionLetterRef OptionLetterSource::Wrap(battle::IChoiceOption* option) {
  if (!option) return nullptr;
  // A new option gets an empty entry here, filled on the next line; later calls return that same
  // wrapper. The panel compares these pointers to find the chosen button, so a fresh wrapper per
  // call would leave none marked as selected.
  OptionLetterRef& ref = wrapped_[option];
  if (!ref) ref = std::make_shared<BattleOption>(option);
  return ref;
}

std::vector<OptionLetterRef> OptionLetterSource::GetOptions() {
  std::vector<OptionLetterRef> options;
  if (battle::IBattleChoice* choice = Choice()) {
    // A null option stays in the list as a null ref, which keeps the indices in step with the
    // choice's order.
    for (battle::IChoiceOption* option : choice->GetOptions()) options.push_back(Wrap(option));
  }
  return options;
}

OptionLetterRef OptionLetterSource::GetChosen() {
  battle::IBattleChoice* choice = Choice();
  return choice ? Wrap(choice->GetCurrent()) : nullptr;
}

OptionLetterRef OptionLetterSource::GetFixed() {
  battle::VariantSwitcher* switcher = battle::VariantSwitcher::GetInstance();
  battle::IBattleChoice* choice = Choice();
  if (!switcher || !choice) return nullptr;
  const int64_t variant = switcher->GetSelectedId();
  for (battle::IChoiceOption* option : choice->GetOptions()) {
    // With option ids 1, 2 and 3, a selected variant id of 2 returns the second option, while 5
    // matches none and gives null.
    if (option && option->GetId().ToInt64() == variant) return Wrap(option);
  }
  return nullptr;
}

bool OptionLetterSource::IsOpen() {
  battle::IBattleChoice* choice = Choice();
  return choice && choice->IsOpen();
}

bool OptionLetterSource::IsSingleMode() {
  battle::VariantSwitcher* switcher = battle::VariantSwitcher::GetInstance();
  if (!switcher) return false;
  const auto& table = switcher->GetVariantTable();
  auto it = table.find(switcher->GetSelectedId());
  // A variant without a table entry or without a Body counts as not single, so the panel shows the
  // row.
  return it != table.end() && it->second.Body && it->second.Body->IsEnabled();
}

void OptionLetterSource::Select(const OptionLetterRef& option) {
  if (battle::IBattleChoice* choice = Choice()) choice->Select(Unwrap(option));
}

bool OptionLetterSource::IsBlocked() {
  battle::IBattleChoice* choice = Choice();
  battle::IChoiceOption* fixed = Unwrap(GetFixed());
  if (!choice || !fixed) return false;
  const std::optional<engine::Vector3> at = choice->GetTrackedPosition();
  // Without a tracked position the fixed option counts as not blocked.
  return at && fixed->IsBlockedAt(*at);
}

std::string OptionLetterSource::GetCaption(int64_t number) {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  if (number == 0 || !battle::ActiveBattle::GetContext() || !session || !session->GetRow54()) return "";
  const auto& names = session->GetRow54()->GetGroupAreasB();
  // Numbers start at 1 and the list at 0: with three names, 3 reads names[2] and 4 gives an empty
  // caption.
  if (number < 1 || number > static_cast<int64_t>(names.size())) return "";
  return settings::ConfigText::GetNameText(config::ConfigTables::GetConfigTable53().get(),
                                           names[static_cast<size_t>(number - 1)]);
}

}  // namespace kestrel::ui
