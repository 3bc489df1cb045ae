#pragma once
// The value command of every replayable property: one instance of
// ValueCommand per property tag of KESTREL_BATTLE_PROPERTIES, reading and
// writing the property through the target's IProperty<Tag>. Named after the
// facade operation that submits it: SetItemIdCommand, PlayActionCommand ...

#include <string>

#include "battle/commands/CommandLayers.h"
#include "battle/commands/Properties.h"

namespace kestrel::battle {

template <class Tag>
class PropertyCommand final : public ValueCommand<PropertyCommand<Tag>, IProperty<Tag>, typename Tag::Value> {
 public:
  using V = typename Tag::Value;
  std::string Describe() const override { return std::string(Tag::kName) + "Command"; }

 protected:
  V GetValue() override { return this->target_->Get(Tag{}); }
  void SetValue(const V& value) override { this->target_->Set(Tag{}, value); }
};

#define KESTREL_BATTLE_VALUE_COMMAND(Name, Type) using Name##Command = PropertyCommand<prop::Name>;
KESTREL_BATTLE_PROPERTIES(KESTREL_BATTLE_VALUE_COMMAND)
#undef KESTREL_BATTLE_VALUE_COMMAND

}  // namespace kestrel::battle
