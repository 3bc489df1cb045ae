// Arbitrary bytes as the room message, the players' records, the match
// result, the match start and the records push through the team registry: each side keeps unique ids, every entry
// sits under its own id and the scores follow the result.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "net/lobby/lobby.gen.h"
#include "util/TeamRegistry.h"

namespace {

using namespace kestrel;

struct Sources final : util::ITeamSources {
  std::shared_ptr<net::Lobby1014Request> room;
  std::shared_ptr<net::LobbyRecord111> result;
  const net::Lobby1014Request* GetCurrentRoom() const override { return room.get(); }
  const net::LobbyRecord111* GetLatestResult() const override { return result.get(); }
  bool GetStartLists(std::vector<util::StartSlot>& first, std::vector<util::StartSlot>&) const override {
    first = {{7, 2}};
    return true;
  }
  std::string GetName(int64_t id) const override { return id % 2 ? "odd" : ""; }
  int32_t GetSide(int64_t id) const override { return static_cast<int32_t>(id & 3); }
  int32_t GetLocalSide() const override { return 1; }
};

template <class T>
std::shared_ptr<T> Decode(std::vector<uint8_t>& bytes, int& offset) {
  auto message = std::make_shared<T>();
  try {
    if (offset < static_cast<int>(bytes.size())) offset = message->DecodeFrom(bytes, offset);
  } catch (const net::TaggedFormatError&) {
  }
  return message;
}

void Check(const util::TeamRegistry& teams) {
  for (const util::TeamPair::Side* side : {&teams.GetTeams().First(), &teams.GetTeams().Second()}) {
    for (const auto& [id, entry] : *side) {
      if (!entry || entry->id != id) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);  // exact size: any overread is caught
  int offset = 0;
  auto sources = std::make_shared<Sources>();
  sources->room = Decode<net::Lobby1014Request>(bytes, offset);
  auto records = Decode<net::LobbyRecord111>(bytes, offset);  // its players' records
  sources->result = Decode<net::LobbyRecord111>(bytes, offset);
  auto start = Decode<net::Lobby1029Request>(bytes, offset);
  auto pushed = Decode<net::Lobby1031Request>(bytes, offset);
  util::TeamRegistry::SetSources(sources);
  util::TeamRegistry teams;
  teams.FillFromMatchStart(*start);
  Check(teams);
  teams.ReplaceFromRecords(*pushed);
  Check(teams);
  teams.UpdateFromRecords(*pushed);
  Check(teams);
  teams.RefreshFromRoom();
  Check(teams);
  teams.ReplaceFromRecords(records->GetField3());
  Check(teams);
  teams.UpdateFromRecords(records->GetField3());
  Check(teams);
  teams.LoadResult(*sources->result);
  Check(teams);
  if (teams.GetOwnScore() != static_cast<int32_t>(sources->result->GetField0())) std::abort();
  (void)teams.FindFirstListed();
  teams.Reset();
  util::TeamRegistry::SetSources(nullptr);
  return 0;
}
