/*
 * Turns float parameters of the graph's owner into input weights for three kinds of blend: on a
 * line, in a plane and by direction. Past its early returns, ApplyWeights gathers shares in a
 * Scratch array and hands them all over through Send, so a child that no entry reached gets 0
 * instead of keeping an old weight. Entries and children are numbered separately: several entries
 * may play one child, so shares add up by ChildIndex, and an index outside the child list is
 * dropped.
 */
#include "presentation/graph/BlendNodes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "core/ArrayPool.h"

namespace kestrel {

namespace {
/// A zeroed scratch weight per child, handed back when it goes.
class Scratch {
 public:
  explicit Scratch(int count) : w_(ArrayPool::Rent<float>(count)), count_(count) {
    // The blends add onto these weights with +=, so they must start at 0 whatever the rented array
    // holds.
    std::fill(w_.begin(), w_.begin() + count, 0.0f);
  }
  ~Scratch() { ArrayPool::Return(std::move(w_)); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  float& operator[](int i) { return w_[static_cast<size_t>(i)]; }
  int count() const { return count_; }

 private:
  std::vector<float> w_;
  int count_;
};

template <class Node>
void Send(Node& node, Scratch& w) {
  for (int i = 0; i < w.count(); ++i) node.SetInputWeight(i, w[i]);
}

bool Valid(int child, int count) { return child >= 0 && child < count; }

/// Whether either parameter of a plane blend was set this frame.
template <class A>
bool EitherChanged(const GraphOwner* owner, const A* asset) {
  return asset && owner && (owner->HasChanged(asset->ParameterX.Id) || owner->HasChanged(asset->ParameterY.Id));
}
}  // namespace

bool Blend1DNode::NeedsWeightUpdate() { return asset_ && owner()->HasChanged(asset_->Parameter.Id); }

void Blend1DNode::ApplyWeights() {
  const int n = GetChildCount();
  if (n == 0 || !asset_) return;
  if (n == 1) {
    SetInputWeight(0, 1.0f);
    return;
  }
  const auto& e = asset_->Entries;
  if (e.empty()) return;
  Scratch w(n);
  const float v = owner()->GetFloat(asset_->Parameter.Id);
  auto add = [&](int child, float weight) {
    if (Valid(child, n)) w[child] += weight;
  };
  // The ends are taken from the first and last entry, so Entries must be in ascending order of
  // Threshold; outside that range the end entry holds full weight.
  if (v <= e.front().Threshold) {
    add(e.front().ChildIndex, 1.0f);
  } else if (v >= e.back().Threshold) {
    add(e.back().ChildIndex, 1.0f);
  } else {
    for (size_t i = 1; i < e.size(); ++i) {
      const float lo = e[i - 1].Threshold, hi = e[i].Threshold;
      if (!(lo <= v && v <= hi)) continue;
      // With thresholds 2 and 6 and a value of 3, t is 0.25: the lower entry gets 0.75 and the
      // upper 0.25.
      const float t = hi == lo ? 0.0f : std::clamp((v - lo) / (hi - lo), 0.0f, 1.0f);
      add(e[i - 1].ChildIndex, 1.0f - t);
      add(e[i].ChildIndex, t);
      break;
    }
  }
  if (!stats_) stats_ = &GetGraphRunStats().blends1D[asset_->Parameter.Name];
  GraphRunStats::BlendLine& line = *stats_;
  line.peak = std::max(line.peak, v);
  const int top = e.back().ChildIndex;
  // Counts upward crossings of one half: 0.4 to 0.6 counts, 0.6 to 0.8 does not. This has to come
  // before Send, while the cached weight is still the previous one.
  if (Valid(top, n) && GetCachedWeight(top) < 0.5f && w[top] >= 0.5f) ++line.topReached;
  Send(*this, w);
}

bool Blend2DNode::NeedsWeightUpdate() { return EitherChanged(owner(), asset_); }

void Blend2DNode::ApplyWeights() {
  const int n = GetChildCount();
  if (n == 0 || !asset_) return;
  const auto& e = asset_->Entries;
  const auto& pairs = asset_->PairTable;
  // PairTable is indexed by entry on both axes; when its size does not match, the weights stay as
  // they were.
  if (e.empty() || pairs.size() != e.size()) return;
  Scratch w(n);
  const float px = owner()->GetFloat(asset_->ParameterX.Id);
  const float py = owner()->GetFloat(asset_->ParameterY.Id);
  float sum = 0.0f;
  int nearest = 0;
  float nearestDistance = INFINITY;
  for (size_t i = 0; i < e.size(); ++i) {
    const float dx = px - e[i].Position.x, dy = py - e[i].Position.y;
    if (const float d = dx * dx + dy * dy; d < nearestDistance) {
      nearestDistance = d;
      nearest = static_cast<int>(i);
    }
    float b = 1.0f;
    // Each other entry j can only lower entry i's share, and the tightest limit wins. c /
    // lengthSquared is how far the point has moved from i towards j: with entries at (0,0) and
    // (4,0) and the point at (1,0), the first gets 1 - 4/16 = 0.75 and the second 1 - 12/16 =
    // 0.25. At or past j the share is 0, and behind i there is no limit.
    for (size_t j = 0; j < e.size(); ++j) {
      const BlendPairVector& pair = pairs[i][j];
      if (j == i || pair.lengthSquared <= 0.0f) continue;  // one position twice: no band between them
      const float c = dx * pair.dx + dy * pair.dy;
      if (c <= 0.0f) continue;
      if (c >= pair.lengthSquared) {
        b = 0.0f;
        break;
      }
      b = std::min(b, 1.0f - c / pair.lengthSquared);
    }
    if (Valid(e[i].ChildIndex, n)) w[e[i].ChildIndex] += b;
    // Entries whose child index is out of range count here too, so the weights sent can total less
    // than 1.
    sum += b;
  }
  if (sum > 0.0f) {
    for (int c = 0; c < n; ++c) w[c] /= sum;
  } else {
    for (int c = 0; c < n; ++c) w[c] = 0.0f;
    if (Valid(e[static_cast<size_t>(nearest)].ChildIndex, n)) w[e[static_cast<size_t>(nearest)].ChildIndex] = 1.0f;
  }
  Send(*this, w);
}

bool DirectionalBlendNode::NeedsWeightUpdate() { return EitherChanged(owner(), asset_); }

namespace {
/// The parameter's length along an entry's direction, at most 1 (never below 0).
float AlongEntry(float px, float py, engine::Vector2 position) {
  // Dividing by the larger component keeps away from a near-zero divisor: entry (0, 2) with
  // parameter (0, 1) gives 0.5.
  float m = std::fabs(position.x) > std::fabs(position.y) ? px / position.x : py / position.y;
  if (!(m > 0.0f)) return 0.0f;  // NaN too
  return std::min(m, 1.0f);
}

/// The angle from a to b the short way round, in 0..pi.
float AngleBetween(float a, float b) {
  float d = std::fabs(a - b);
  // Angles 3 and -3 differ by 6, which becomes about 0.28 across the seam at pi.
  return d > std::numbers::pi_v<float> ? 2 * std::numbers::pi_v<float> - d : d;
}
}  // namespace

void DirectionalBlendNode::ApplyWeights() {
  const int n = GetChildCount();
  if (n == 0 || !asset_) return;
  if (n == 1) {
    SetInputWeight(0, 1.0f);
    return;
  }
  const auto& e = asset_->Entries;
  const auto& table = asset_->AngleTable;
  Scratch w(n);
  auto add = [&](int entry, float weight) {
    const int child = e[static_cast<size_t>(entry)].ChildIndex;
    if (Valid(child, n)) w[child] += weight;
  };
  const float px = owner()->GetFloat(asset_->ParameterX.Id);
  const float py = owner()->GetFloat(asset_->ParameterY.Id);
  const float angle = std::atan2(py, px);
  float m = 0.0f;
  if (!table.empty()) {
    int lo = 0, hi = static_cast<int>(table.size()) - 1, found = -1;
    // Needs the table in ascending order of Angle. After a miss, lo is the first entry with a
    // larger angle, so the neighbours are lo - 1 and lo, wrapping at both ends; a table of one
    // entry yields the same neighbour twice and ends in the collinear branch.
    while (lo <= hi) {
      const int mid = (lo + hi) / 2;
      if (table[static_cast<size_t>(mid)].Angle == angle) {
        found = mid;
        break;
      }
      if (table[static_cast<size_t>(mid)].Angle < angle) {
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
    if (found >= 0) {
      const int entry = table[static_cast<size_t>(found)].Entry;
      m = AlongEntry(px, py, e[static_cast<size_t>(entry)].Position);
      add(entry, m);
    } else {
      const int size = static_cast<int>(table.size());
      const DirectionalAngle& lower = table[static_cast<size_t>(lo == 0 ? size - 1 : lo - 1)];
      const DirectionalAngle& upper = table[static_cast<size_t>(lo == size ? 0 : lo)];
      const engine::Vector2 A = e[static_cast<size_t>(lower.Entry)].Position;
      const engine::Vector2 B = e[static_cast<size_t>(upper.Entry)].Position;
      const float det = A.x * B.y - B.x * A.y;
      // Solves parameter = a * A + b * B. With A = (1,0), B = (0,1) and parameter (0.3, 0.5), a is
      // 0.3, b is 0.5 and 0.2 is left for the rest; (1, 1) gives 1 and 1, scaled back to 0.5 each.
      if (std::fabs(det) > 1e-6f) {
        // Neighbours more than half a turn apart can solve to a negative share: none is given.
        float a = std::max(0.0f, (B.y * px - B.x * py) / det);
        float b = std::max(0.0f, (A.x * py - A.y * px) / det);
        if (a + b > 1.0f) {
          const float s = a + b;
          a /= s;
          b /= s;
        }
        add(lower.Entry, a);
        add(upper.Entry, b);
        m = a + b;
      } else {
        const DirectionalAngle& nearer =
            AngleBetween(angle, lower.Angle) <= AngleBetween(angle, upper.Angle) ? lower : upper;
        m = AlongEntry(px, py, e[static_cast<size_t>(nearer.Entry)].Position);
        add(nearer.Entry, m);
      }
    }
  }
  // A zero vector or an empty angle table leaves m at 0, so the whole weight is handed out here.
  if (m < 1.0f) {
    const float r = 1.0f - m;
    if (asset_->CenterEntry >= 0) {
      add(asset_->CenterEntry, r);
    } else if (!e.empty()) {
      for (int i = 0; i < static_cast<int>(e.size()); ++i) add(i, r / static_cast<float>(e.size()));
    }
  }
  Send(*this, w);
}

}  // namespace kestrel
