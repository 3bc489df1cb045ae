/*
 * Tracks each grenade through one list, where a negative removeAt means still in the hand and any
 * other value is the time its fuse is out. Made adds an entry, Thrown sets its time, and
 * Withdrawn, Step and RemoveAll take entries out.
 */
#include "peers/ClientPrimedGrenades.h"

#include <algorithm>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "peers/ObjectAnswers.h"

namespace kestrel::peers {

bool ClientPrimedGrenades::IsPrimed(uint64_t id) { return PackedIdUtil::GetKind(id) == kObjectKind; }

void ClientPrimedGrenades::Made(const net::BattleMessage175& made) {
  const uint64_t id = made.Data.ObjectId.value;
  // A grenade past the fourth is dropped silently, and its later launch or withdrawal then finds
  // no entry and does nothing.
  if (!IsPrimed(id) || out_.size() >= kMaxOut) return;
  if (std::any_of(out_.begin(), out_.end(), [id](const Out& o) { return o.id == id; })) return;
  out_.push_back(Out{id});
  ++counts_.held;
}

void ClientPrimedGrenades::Thrown(const net::BattleMessage179& launch, double now) {
  const uint64_t id = launch.Data.ObjectId.value;
  for (Out& o : out_) {
    // A second launch of the same grenade does not relight its fuse.
    if (o.id != id || o.removeAt >= 0) continue;
    o.removeAt = now + kFuse;
    ++counts_.thrown;
  }
}

void ClientPrimedGrenades::Withdrawn(const net::BattleMessage185& withdrawn) {
  const uint64_t id = withdrawn.Data.ObjectId.value;
  // Once thrown, a grenade can no longer be withdrawn; its entry waits for the fuse.
  const auto held = [id](const Out& o) { return o.id == id && o.removeAt < 0; };
  const auto end = std::remove_if(out_.begin(), out_.end(), held);
  // Counted before the erase, which invalidates both iterators.
  counts_.withdrawn += static_cast<int>(out_.end() - end);
  out_.erase(end, out_.end());
}

ClientPrimedGrenades::Messages ClientPrimedGrenades::Step(double now) {
  Messages messages;
  counts_.removed += TakeOutDue(out_, now, messages);
  return messages;
}

ClientPrimedGrenades::Messages ClientPrimedGrenades::RemoveAll() {
  Messages messages;
  counts_.removed += TakeOutAll(out_, messages);
  return messages;
}

}  // namespace kestrel::peers
