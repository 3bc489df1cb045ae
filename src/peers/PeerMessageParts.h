#pragma once

// Small message parts more than one of the loopback peers' acts sends.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/battle/messages/messages_events.gen.h"
#include "net/lobby/lobby.gen.h"

namespace kestrel::peers {

/// A player's item in hand, relayed as its client reports it.
inline std::shared_ptr<net::BattleMessage509> ItemInUse(uint8_t seat, uint16_t slot) {
  auto m = std::make_shared<net::BattleMessage509>();
  m->Data.Field1 = seat;
  m->Data.Field2.value = slot;
  return m;
}

/// One side of a lobby match's assignment: key 1 marks the own side; its members named by their ids.
inline std::shared_ptr<net::LobbyRecord105> MatchSide(int64_t key, int64_t value, const std::vector<int64_t>& ids) {
  auto side = std::make_shared<net::LobbyRecord105>();
  side->SetField0(key);
  side->SetField1(value);
  side->SetField2(value * 10);
  std::vector<std::shared_ptr<net::LobbyRecord108>> members;
  for (int64_t id : ids) {
    members.push_back(std::make_shared<net::LobbyRecord108>());
    members.back()->SetField0(id);
    members.back()->SetField1(0);
    members.back()->SetField2("player-" + std::to_string(id));
  }
  side->SetField3(members);
  return side;
}

}  // namespace kestrel::peers
