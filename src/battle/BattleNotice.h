#pragma once
// The records of two battle-context events: a notice of the feed (the kill
// message handler's kind 3, an interface view's kind 4) and a hint request
// the local character's agent and the interface raise.

#include <cstdint>

namespace kestrel::battle {

struct BattleNotice {
  static constexpr int32_t kMessageKind = 3;
  static constexpr int32_t kViewKind = 4;

  int32_t kind = 0;
  int32_t subKind = 0;
  uint8_t byteA = 0;
  uint8_t byteB = 0;
  int64_t value = 0;

  /// A message's sub-kind as the notice carries it: 84 is 5, 5 is 3, 1, 2 and 4 stay, any other is 0.
  static int32_t NoticeSubKind(int32_t messageSubKind) {
    switch (messageSubKind) {
      case 84: return 5;
      case 5: return 3;
      case 1: case 2: case 4: return messageSubKind;
      default: return 0;
    }
  }
  /// The message handler's notice.
  static BattleNotice FromMessage(int32_t messageSubKind, uint8_t a, uint8_t b, int64_t value) {
    return {kMessageKind, NoticeSubKind(messageSubKind), a, b, value};
  }
};

/// Asks the battle's hint presenter for a hint: kind 2 is shown, code picks the hint.
struct BattleHintRequest {
  int32_t kind = 0;
  int32_t code = 0;
  float duration = -1.0f;
  float value = 0;
  int32_t flag = 0;
};

}  // namespace kestrel::battle
