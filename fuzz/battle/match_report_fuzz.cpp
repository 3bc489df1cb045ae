// Match-assignment pushes decoded from arbitrary bytes into the match report
// and its choice rules. Nothing may crash; a built report holds each member
// and choice id once, the first choice is always open and no other choice
// is open whose window does not hold the server time.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "battle/match/MatchReport.h"
#include "engine/Debug.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/lobby.gen.h"

namespace {

using namespace kestrel;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  engine::Debug::SetLogEnabled(false);
  // The first byte sets the server time the windows are judged at.
  const int64_t now = static_cast<int64_t>(data[0]) * 16;
  net::LobbyConnectionManager::GetInstance().SetTimeValue(now);
  std::vector<uint8_t> bytes(data + 1, data + size);
  net::Lobby1014Request message;
  try {
    message.DecodeFrom(bytes);
  } catch (const net::TaggedFormatError&) {
    return 0;
  }
  auto report = battle::MatchReport::BuildFromMessage(7, message);
  if (!report) return 0;
  std::set<int32_t> ids;
  for (const auto& choice : *report->GetChoices()) Check(ids.insert(choice.Id).second);
  for (int32_t id : *report->GetFirstSide()->GetMemberIds()) Check(report->FindEntry(id) != nullptr);
  auto rules = battle::MatchChoiceRules::Create(report);
  Check(rules->IsOpen(report->GetFirstChoiceId()));
  for (const auto& choice : *report->GetChoices()) {
    if (choice.Id == report->GetFirstChoiceId()) continue;
    const bool inside = choice.Opens >= 0 && now >= choice.Opens && (choice.Closes <= 0 || now < choice.Closes);
    Check(rules->IsOpen(choice.Id) == inside);
  }
  (void)rules->HasTeammateWithValue(1);
  for (const auto& [id, member] : report->GetMembers()) report->RemoveMember(id);
  return 0;
}
