#pragma once
// The one best target a frame for each item operation of the local player:
// candidates are offered (a lower score of squared ray distance and squared
// distance wins, ties keep the earlier offer, an empty offer never displaces
// one), then the local agent's input step applies the winners (a channel-6
// request exactly while an operation has a target, the target recorded) and
// the entries reset in place. Item controllers register their operation here
// and read the recorded target back; the scene's interactable objects offer
// theirs through the battle's entity systems. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "character/OrderKey.h"
#include "character/RequestChannelSet.h"
#include "character/operations/TimedOperation.h"
#include "core/Singleton.h"
#include "ecs/PackedId.h"
#include "engine/Vector.h"

namespace kestrel::character {

struct OperationCandidate {
  std::optional<ecs::PackedId> target;
  float rayDistanceSq = 0;
  float distanceSq = 0;
  int32_t operationId = 0;

  /// The two distances of a point from a view ray (the rest zero).
  static OperationCandidate FromRay(const engine::Vector3& origin, const engine::Vector3& forward,
                                    const engine::Vector3& point);
  int32_t Score() const;
};

class OperationTargetArbiter : public Singleton<OperationTargetArbiter> {
 public:
  /// The request channel an operation with a target holds.
  static constexpr int kChannel = 6;

  /// The operation made for the id (the callback its first action). A second registration of an
  /// id is logged and changes nothing: the first operation is returned.
  TimedOperation* Register(int32_t operationId, TimedOperation::Action callback, TimedOperation::Action started = {},
                           TimedOperation::Action stopped = {});
  void Submit(const OperationCandidate& candidate);
  /// Every entry to its operation (its key's minor part is the score, the channel request follows
  /// the target, the target is recorded), then the entries reset. An entry of an id never
  /// registered is recorded, requests nothing and is logged once.
  void Apply(IRequestChannelSet& channels);
  /// The target applied last; none for an id never registered or before the first apply.
  std::optional<ecs::PackedId> GetLastTarget(int32_t operationId) const;
  void Clear();

  const std::vector<OperationCandidate>& GetEntries() const { return entries_; }
  /// Null for an id not registered.
  const TimedOperation* GetOperation(int32_t operationId) const;
  /// The operation whose channel request this is (the action button presses it); null for another request.
  TimedOperation* OperationOf(const IChannelRequester* request) const;

 private:
  friend class Singleton<OperationTargetArbiter>;
  OperationTargetArbiter() = default;
  struct Registered final : IChannelRequester {
    std::unique_ptr<TimedOperation> operation;
    OrderKey key = OrderKey::MaxValue();
    bool requesting = false;
    OrderKey GetOrderKey() const override { return key; }
  };
  std::vector<OperationCandidate> entries_;
  std::map<int32_t, std::unique_ptr<Registered>> operations_;
  std::map<int32_t, std::optional<ecs::PackedId>> lastTargets_;
  std::vector<int32_t> loggedUnknown_;
};

}  // namespace kestrel::character
