/*
 * Follows each round the client launches from its start, through reported poses and a hit, to its
 * final state. Launched adds a flight with a deadline, Moved updates its place, and Hit marks it
 * and sets a new deadline without removing it. Step sends the final state of flights whose
 * deadline has come and drops them. The times given to Launched, Hit and Step must therefore come
 * from one clock.
 */
#include "peers/ClientLaunches.h"

#include <algorithm>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_requests.gen.h"

namespace kestrel::peers {

// Use the pointer before flying_ gains or loses an entry, as either can move the flights.
ClientLaunches::Flight* ClientLaunches::Find(uint64_t id) {
  auto it = std::find_if(flying_.begin(), flying_.end(), [id](const Flight& f) { return f.id == id; });
  return it == flying_.end() ? nullptr : &*it;
}

std::shared_ptr<net::IBattleMessage> ClientLaunches::State(uint64_t id, const Point3& at, int32_t state) {
  auto m = std::make_shared<net::BattleMessage130>();
  m->Data.Field1 = id;
  m->Data.Field2.Position.X = at.x;
  m->Data.Field2.Position.Y = at.y;
  m->Data.Field2.Position.Z = at.z;
  m->Data.Field3 = state;
  return m;
}

void ClientLaunches::Launched(const net::BattleMessage128& request, double now, std::string& error) {
  const uint64_t id = request.Data.Field1.value;
  // Fills error only on a refusal and leaves it untouched otherwise, so a caller that tests it
  // must pass it in empty.
  const auto refuse = [&](const std::string& why) {
    ++counts_.refused;
    error = "the client's launch of object " + std::to_string(id) + " " + why;
  };
  if (PackedIdUtil::GetKind(id) != kObjectKind) {
    refuse("is of kind " + std::to_string(PackedIdUtil::GetKind(id)) + ", not a launched round");
    return;
  }
  // Finds rounds that have hit but still await Step too. Once Step has dropped a flight, its id is
  // no longer known here.
  if (Find(id)) {
    refuse("was launched before");
    return;
  }
  // Flights that have hit count towards the limit until Step removes them.
  if (flying_.size() >= kMaxInFlight) {
    refuse("is one more than " + std::to_string(kMaxInFlight) + " in flight");
    return;
  }
  ++counts_.launched;
  flying_.push_back(Flight{id, FromNet(request.Data.Field2.Field1), now + kFlightSeconds, false});
}

void ClientLaunches::Moved(const net::BattleMessage179& report) {
  Flight* f = Find(report.Data.ObjectId.value);
  // Poses that arrive after the hit are ignored without a refusal, so the final state is sent from
  // the point of the hit.
  if (!f || f->hit) return;
  ++counts_.poses;
  f->at = FromNet(report.Data.Field3.Field2);
}

ClientLaunches::Messages ClientLaunches::Hit(const net::BattleMessage211& report, double now, std::string& error) {
  const uint64_t id = report.Data.Field1.value;
  const uint32_t kind = report.Data.Field2.value;
  Flight* f = Find(id);
  // An unknown kind of hit is refused before anything changes, and the round flies on until a
  // valid report or its deadline.
  if (!f || f->hit || (kind != kSurfaceHit && kind != kCharacterHit)) {
    ++counts_.refused;
    error = "the client's hit report " + std::to_string(kind) + " names object " + std::to_string(id) +
            (f && !f->hit ? ", a kind of hit the server does not know" : ", no round of its in flight");
    return {};
  }
  ++(kind == kSurfaceHit ? counts_.surfaceHits : counts_.characterHits);
  ++counts_.stopped;
  f->hit = true;
  f->at = FromNet(report.Data.Field3.Field2);
  // Replaces the deadline set at launch, so the final state follows the stopped one by at least
  // kFinalAfter.
  f->endAt = now + kFinalAfter;
  return {State(id, f->at, kStopped)};
}

ClientLaunches::Messages ClientLaunches::Step(double now) {
  Messages out;
  const auto due = [now](const Flight& f) { return now >= f.endAt; };
  for (const Flight& f : flying_) {
    if (!due(f)) continue;
    ++counts_.ended;
    if (!f.hit) ++counts_.unhit;
    out.push_back(State(f.id, f.at, kFinal));
  }
  // Erased only after the loop has built the messages from these entries. Both passes use the same
  // test and the same now, so each flight dropped has had its final state put in the list.
  flying_.erase(std::remove_if(flying_.begin(), flying_.end(), due), flying_.end());
  return out;
}

}  // namespace kestrel::peers
