/*
 * Picks one target per operation id and turns it into a channel request. Submit lets candidates
 * compete, Apply passes the winners to the registered operations and empties the entries, and
 * GetLastTarget answers from what Apply recorded. Entries, operations and recorded targets are all
 * matched by the operation id.
 */
#include "character/operations/OperationTargetArbiter.h"

#include <algorithm>

#include "core/Log.h"

namespace kestrel::character {

// Takes the part along the ray off the squared distance, which needs a `forward` of length 1. From
// the origin along (0, 0, 1), the point (3, 0, 4) gives along 4, distanceSq 25 and rayDistanceSq
// 25 - 16 = 9.
OperationCandidate OperationCandidate::FromRay(const engine::Vector3& origin, const engine::Vector3& forward,
                                               const engine::Vector3& point) {
  const engine::Vector3 v = point - origin;
  const float along = engine::Vector3::Dot(forward, v);
  OperationCandidate c;
  c.distanceSq = engine::Vector3::Dot(v, v);
  c.rayDistanceSq = c.distanceSq - along * along;
  return c;
}

int32_t OperationCandidate::Score() const { return WeightedSum::Compute(rayDistanceSq, distanceSq); }

TimedOperation* OperationTargetArbiter::Register(int32_t operationId, TimedOperation::Action callback,
                                                 TimedOperation::Action started, TimedOperation::Action stopped) {
  if (auto it = operations_.find(operationId); it != operations_.end()) {
    Log::ErrorFormat("OperationTargetArbiter: operation {0} is registered already", operationId);
    return it->second->operation.get();
  }
  auto registered = std::make_unique<Registered>();
  registered->operation =
      std::make_unique<TimedOperation>(operationId, std::move(callback), std::move(started), std::move(stopped));
  TimedOperation* made = registered->operation.get();
  operations_[operationId] = std::move(registered);
  lastTargets_[operationId] = std::nullopt;
  return made;
}

void OperationTargetArbiter::Submit(const OperationCandidate& c) {
  auto entry = std::find_if(entries_.begin(), entries_.end(),
                            [&](const OperationCandidate& e) { return e.operationId == c.operationId; });
  // The first offer of an id is stored even without a target, so that Apply visits the id.
  if (entry == entries_.end()) {
    entries_.push_back(c);
    return;
  }
  if (!c.target) return;
  // The new score must be strictly lower: 10 against 10 keeps the earlier offer. An entry without
  // a target yields to any offer that has one.
  if (entry->target && c.Score() >= entry->Score()) return;
  *entry = c;
}

void OperationTargetArbiter::Apply(IRequestChannelSet& channels) {
  for (OperationCandidate& entry : entries_) {
    auto it = operations_.find(entry.operationId);
    if (it != operations_.end()) {
      Registered& r = *it->second;
      // Set before the request is added, so the channel finds this frame's score in the order key.
      r.key.Minor = entry.Score();
      const bool want = entry.target.has_value();
      // Acts on changes only: a target held over ten applies is added once and removed once it is
      // gone.
      if (want && !r.requesting) channels.Add(&r, kChannel);
      if (!want && r.requesting) channels.Remove(&r, kChannel);
      r.requesting = want;
    } else if (std::find(loggedUnknown_.begin(), loggedUnknown_.end(), entry.operationId) == loggedUnknown_.end()) {
      loggedUnknown_.push_back(entry.operationId);
      Log::ErrorFormat("OperationTargetArbiter: operation {0} was offered but never registered", entry.operationId);
    }
    lastTargets_[entry.operationId] = entry.target;
    // The id survives the reset, so an operation nobody offers next frame is still visited and its
    // request withdrawn.
    entry = OperationCandidate{std::nullopt, 0, 0, entry.operationId};
  }
}

std::optional<ecs::PackedId> OperationTargetArbiter::GetLastTarget(int32_t operationId) const {
  if (!operations_.count(operationId)) return std::nullopt;
  auto it = lastTargets_.find(operationId);
  return it == lastTargets_.end() ? std::nullopt : it->second;
}

void OperationTargetArbiter::Clear() {
  entries_.clear();
  operations_.clear();
  lastTargets_.clear();
  loggedUnknown_.clear();
}

const TimedOperation* OperationTargetArbiter::GetOperation(int32_t operationId) const {
  auto it = operations_.find(operationId);
  return it == operations_.end() ? nullptr : it->second->operation.get();
}

TimedOperation* OperationTargetArbiter::OperationOf(const IChannelRequester* request) const {
  if (!request) return nullptr;
  for (const auto& [id, r] : operations_)
    if (r.get() == request) return r->operation.get();
  return nullptr;
}

}  // namespace kestrel::character
