#pragma once
// What the local agent's aim component publishes, for the crosshair to follow:
// the kind of crosshair its aim wants while an item is in hand (one at the hip,
// another with the aim raised) and a close while the hands are empty. Only
// changes are published: every state shows its panel again. It also gives the
// agent the held gun's spread, which the crosshair is sized by, whenever that
// spread changes. Main thread only.

#include <optional>

#include "character/local_agent/LocalCharacterAgent.h"
#include "engine/Object.h"

namespace kestrel::settings {

class AimStateFeed {
 public:
  /// The panel kinds (rows of the panel table) of the two crosshairs.
  static constexpr int kHipKind = 1;
  static constexpr int kRaisedKind = 2;

  /// Follows the agent now in play (null: none); a new agent gets its state published at once.
  void Update(character::LocalCharacterAgent* agent);
  /// The battle's end: the followed agent's source is closed and nothing is followed.
  void End();

  /// The kind last published to the followed agent; none after a close or before the first state.
  std::optional<int> published() const { return last_ && *last_ != kClosed ? last_ : std::nullopt; }

 private:
  /// What `last_` holds after a close (no panel row has it).
  static constexpr int kClosed = 0;

  engine::Ref<character::LocalCharacterAgent> agent_;
  /// The last state published to the followed agent: a kind or kClosed; none before the first.
  std::optional<int> last_;
  /// The spread last given to the followed agent; none before the first.
  std::optional<float> spread_;
};

}  // namespace kestrel::settings
