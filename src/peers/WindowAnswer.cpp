/*
 * Packs the caller's playing flag into message 1144 as 1 or 0.
 */
#include "peers/WindowAnswer.h"

namespace kestrel::peers {

net::BattleMessage1144 WindowEntryAnswer(bool playing) {
  net::BattleMessage1144 answer;
  answer.Data.Value.value = playing ? 1 : 0;
  return answer;
}

}  // namespace kestrel::peers
