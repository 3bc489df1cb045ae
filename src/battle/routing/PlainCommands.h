#pragma once
// The shape most received-message commands share: a fixed recorded answer,
// no undo, and an Execute of their own. KESTREL_PLAIN_COMMAND declares one
// such class for a battle message id; KESTREL_IGNORED_COMMAND one that does
// nothing (a recorded one still takes its place in the history).

#include "battle/commands/CommandLayers.h"

namespace kestrel::battle::routing {

template <class T, class M, bool Recorded>
class PlainCommand : public MessageCommand<T, M> {
 public:
  bool IsRecorded() const override { return Recorded; }
  void PrepareReplay() override {}
};

#define KESTREL_PLAIN_COMMAND(NAME, ID, RECORDED)                                      \
  class NAME final : public PlainCommand<NAME, net::BattleMessage##ID, RECORDED> { \
   public:                                                                          \
    void Execute() override;                                                        \
  };
#define KESTREL_IGNORED_COMMAND(NAME, ID, RECORDED)                                    \
  class NAME final : public PlainCommand<NAME, net::BattleMessage##ID, RECORDED> { \
   public:                                                                          \
    void Execute() override {}                                                      \
  };

}  // namespace kestrel::battle::routing
