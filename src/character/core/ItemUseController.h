#pragma once
// The controller of an item whose use the server confirms: the item reports a
// use (it is then pending), the server answers it (accepted: in use from the
// session's time, with the item's confirmation hint unless the answer is
// quiet; refused: the refusal hint naming the item) and later ends it (the
// item consumed: neither pending nor in use). Main thread only.

#include <cstdint>

#include "character/core/EquipmentController.h"

namespace kestrel::character {

class ItemUseController : public EquipmentController {
 public:
  static constexpr int32_t kRefusedHint = 11401, kAcceptedHint = 11402;

  /// What the local agent's controllers of this kind took from the server, for the run's summary
  /// (counts of the whole process).
  struct Tally {
    int accepted = 0;
    int refused = 0;
    int ended = 0;
    /// Ends of a use the server had not confirmed.
    int endedUnconfirmed = 0;
  };
  static const Tally& GetTally();

  using EquipmentController::EquipmentController;

  /// The server's answer to the item's reported use.
  void OnUseResult(bool accepted, bool announce);
  /// The server ends the item's use.
  void EndUse();

  bool IsUsePending() const { return usePending_; }
  bool IsInUse() const { return inUse_; }
  /// The session time at which the last accepted use began; 0 before one.
  float GetUseStart() const { return useStart_; }

 protected:
  /// The item has reported its use to the server.
  void MarkUsePending() { usePending_ = true; }
  /// After the base's bookkeeping of an end of use.
  virtual void OnUseEnded() {}

 private:
  bool usePending_ = false;
  bool inUse_ = false;
  float useStart_ = 0;
};

}  // namespace kestrel::character
