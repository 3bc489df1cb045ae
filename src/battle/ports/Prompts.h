#pragma once
// The records the game hands to its prompt views (the interface's views of
// another player, of a timed prompt, of a death notice and of the killer
// camera). Plain data: the interface keeps the views, the game fills these.

#include <any>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/GameObject.h"

namespace kestrel::battle {

/// A prompt about another player. `contextFlag` answers the battle
/// context's state flag, false once the context is gone.
struct PlayerPromptData {
  std::string displayName;
  int kind = 1;
  int32_t playerId = 0;
  std::any data;
  std::function<bool()> contextFlag;
};

struct TimedPromptData {
  std::string displayName;
  float seconds = 0;
  std::any data;
  engine::Ref<engine::GameObject> root;
  std::function<bool()> contextFlag;
};

struct DeathNoticeData {
  static constexpr float kSeconds = 10;
  std::string displayName;
  float seconds = kSeconds;
  int32_t value = 0;
};

/// A round's or the battle's outcome for the round result view (its only
/// argument): the session's mode (1 or 2) picks the reason text, the outcome
/// flag the title, which shows the number.
struct RoundResultData {
  int32_t mode = 0;
  int32_t reasonKey = 0;
  bool outcome = false;
  uint8_t number = 0;
  int32_t sessionValue = 0;
};

/// A finished match for the match summary view (element 0 of its arguments),
/// from the lobby's result or from the current match's report.
struct MatchSummaryData {
  /// 2: the player's side is the second block; anything else the first.
  int32_t ownSide = 0;
  /// 1: the first side won; anything else the second.
  int32_t outcome = 0;
  uint8_t heading = 0;
  /// The match's map row and battle mode row.
  int32_t entryId = 0;
  int32_t modeId = 0;
  int32_t first = 0;
  int32_t second = 0;
};

/// One object the killer-camera view highlights: the entry and its two values.
struct KillerHighlight {
  const void* entry = nullptr;
  int32_t a = 0;
  int32_t b = 0;
};

}  // namespace kestrel::battle
