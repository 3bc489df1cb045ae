#pragma once
// The lettered option panel's battle source: the options of the battle's
// open choice, the chosen one, the single button's option (the one whose
// number is the current variant's id), and captions from the battle map's
// side-2 location names. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/battle/OptionLetterPanel.h"

namespace kestrel::battle {
class IChoiceOption;
class IBattleChoice;
}

namespace kestrel::ui {

class OptionLetterSource final : public IOptionLetterSource {
 public:
  std::vector<OptionLetterRef> GetOptions() override;
  OptionLetterRef GetChosen() override;
  OptionLetterRef GetFixed() override;
  bool IsOpen() override;
  bool IsSingleMode() override;
  void Select(const OptionLetterRef& option) override;
  bool IsBlocked() override;
  std::string GetCaption(int64_t number) override;

 private:
  /// One wrapper per battle option, so the same option compares as the same object.
  OptionLetterRef Wrap(battle::IChoiceOption* option);
  static battle::IBattleChoice* Choice();

  std::map<battle::IChoiceOption*, OptionLetterRef> wrapped_;
};

}  // namespace kestrel::ui
