#pragma once
// Another player's board: the server's linked-device reports replay fixing
// the board across an opening (type 1: the kind's mode and action, the
// opening's effect at the kind's mark) and breaking it with the linked item
// (type 2: action 11, then the opening's stage back to 0 and its record).
// Both run on the agent's single item timer, so a new report or item switch
// replaces the running one. Main thread only.

#include <memory>

#include "character/core/RemoteModules.h"
#include "engine/Quaternion.h"

namespace kestrel::settings {
class ToolAssetC;
class ToolAssetG;
}  // namespace kestrel::settings

namespace kestrel::character {

class OperableTarget;

class BarricadeRemoteModule final : public RemoteEquipmentModule {
 public:
  static constexpr int32_t kPlaceReport = 1, kBreakReport = 2;
  /// Files itself as the agent's linked-device module and makes the plain module of the linked item.
  BarricadeRemoteModule(RemoteCharacterAgent& owner, Equipment& item);
  ~BarricadeRemoteModule() override;

  /// Item mode 3.
  void OnSignal(int32_t value) override;
  /// A report on the opening of the id (a scene prop); an unknown id does nothing.
  void Report(int32_t target, int32_t type) override;
  /// The linked item (none without one).
  Equipment* GetLinkedItem() const;
  RemoteEquipmentModule* GetLinkedModule() const { return linked_; }
  OperableTarget* GetTarget() const { return target_; }

  /// What a report keeps for its completion.
  struct Record {
    bool side = false;
    engine::Quaternion rotation = engine::Quaternion::identity();
  };
  /// The board is up: the effect of the opening's kind at its effect point.
  void FinishPlace(const Record& record);
  /// The break is done: the opening's record, its stage 0 and the linked effect; the target is forgotten.
  void FinishLinkedOperate();

 private:
  const settings::ToolAssetC* BoardConfig() const;
  const settings::ToolAssetG* LinkedConfig() const;
  void BlendToTarget(const Record& record, float duration);

  RemoteEquipmentModule* linked_ = nullptr;
  OperableTarget* target_ = nullptr;
  std::function<void()> finishLinked_;
};

}  // namespace kestrel::character
