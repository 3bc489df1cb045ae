#pragma once
// A channel set that records the battle requests sent through it.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/channels/IMessageChannelSet.h"

namespace kestrel::character::testing {

/// The battle requests as they leave the client: (id, first, second, third) of
/// the item-state, action-state and id-list requests, the state-code report
/// (its code) and the pose report (its component mask and time); the id alone
/// for the others (and the melee attacks and shots in full). Weapon actions are (411, kind, phase,
/// slot), shots (19, fire kind, ray count, integrity value), operate requests (380, phase, target, has pose),
/// placements (362, id count, first id, object id), pack uses (374, slot, object id), deploy poses
/// (360, slot, mode, id count), device phases (191, item, code), revives (226, slot, character, value),
/// held reports (520, held), items in use (508, slot), blocked actions (142, object, action, kind), touch reports (71, kind, id count;
/// also in full), view requests (86: the item; 105: the prop) and
/// the mounted-gun requests (400 and 404: slot, object id), the ground's kind (33: the kind).
class RecordingChannels final : public net::IMessageChannelSet {
 public:
  using Entry = std::tuple<uint32_t, int64_t, int64_t, int64_t>;
  bool IsChannelConnected(int) const override { return true; }
  int NextSerial() override { return 0; }
  void Connect(int, const std::string&, int, net::IBattleHandlerObject*) override {}
  void Connect(int, net::IBattleHandlerObject*) override {}
  void RegisterHandlers(int, Callback<>, Callback<int>, Callback<>, Callback<>) override {}
  void EnableHeartbeat(int, bool) override {}
  void CloseChannel(int) override {}
  void RemoveHandlers(int) override {}
  void Send(int, const net::IBattleMessage& m) override {
    if (auto* attack = dynamic_cast<const net::BattleMessage37*>(&m)) melee.push_back(attack->Data);
    if (auto* s = dynamic_cast<const net::BattleMessage228*>(&m)) {
      sent.emplace_back(228, s->Data.SlotId.value, int32_t(s->Data.Field2), int32_t(s->Data.Field3));
    } else if (auto* view = dynamic_cast<const net::BattleMessage86*>(&m)) {
      sent.emplace_back(86, int64_t(view->Data.ObjectId.value), 0, 0);
    } else if (auto* prop = dynamic_cast<const net::BattleMessage105*>(&m)) {
      sent.emplace_back(105, prop->Data.Field1.value, 0, 0);
    } else if (auto* a = dynamic_cast<const net::BattleMessage193*>(&m)) {
      sent.emplace_back(193, a->Data.ActionCode.value, int64_t(a->Data.Field2.value * 100),
                        int64_t(a->Data.Field3.value * 100));
    } else if (auto* l = dynamic_cast<const net::BattleMessage463*>(&m)) {
      const auto& ids = l->Data.Field2.IntArgs;
      sent.emplace_back(463, l->Data.Field1.value, ids ? int64_t(ids->GetCount()) : -1,
                        ids && ids->GetCount() ? int64_t(ids->Items()[0].value) : -1);
    } else if (auto* pose = dynamic_cast<const net::BattleMessage1*>(&m)) {
      // The pose report: which of its six components it carries (bit i for component i).
      const auto& c = pose->Data.PoseComponents;
      const bool present[] = {c.Field1.has_value(), c.Field2.has_value(), c.Field3.has_value(),
                              c.Field4.has_value(), c.Field5.has_value(), c.Field6.has_value()};
      int64_t mask = 0;
      for (int i = 0; i < 6; ++i) mask |= int64_t(present[i]) << i;
      sent.emplace_back(1, mask, int64_t(pose->Data.TimeMs), 0);
    } else if (auto* w = dynamic_cast<const net::BattleMessage411*>(&m)) {
      sent.emplace_back(411, int32_t(w->Data.Field1), int32_t(w->Data.Field3), w->Data.SlotId.value);
    } else if (auto* shot = dynamic_cast<const net::BattleMessage19*>(&m)) {
      shots.push_back(shot->Data);
      sent.emplace_back(19, int32_t(shot->Data.Field1), int64_t(shot->Data.Rays.GetCount()), shot->Data.Field3.value);
    } else if (auto* op = dynamic_cast<const net::BattleMessage380*>(&m)) {
      // The operate request: its phase, target id and whether it carries the pose.
      sent.emplace_back(380, int64_t(int32_t(op->Data.Field4)), int64_t(op->Data.Field3.value),
                        op->Data.Field5.has_value() ? 1 : 0);
    } else if (auto* placed = dynamic_cast<const net::BattleMessage362*>(&m)) {
      // The placement report: how many overlapped ids, the first of them, the placed object's id.
      const auto& ids = placed->Data.Field2;
      sent.emplace_back(362, ids ? int64_t(ids->GetCount()) : 0,
                        ids && ids->GetCount() ? int64_t(ids->Items()[0].value) : 0,
                        int64_t(placed->Data.Field1.value));
    } else if (auto* deploy = dynamic_cast<const net::BattleMessage360*>(&m)) {
      sent.emplace_back(360, deploy->Data.SlotId.value, int32_t(deploy->Data.Field5),
                        deploy->Data.Field2 ? int64_t(deploy->Data.Field2->GetCount()) : 0);
    } else if (auto* phase = dynamic_cast<const net::BattleMessage191*>(&m)) {
      sent.emplace_back(191, phase->Data.Field1.value, int32_t(phase->Data.Field2), 0);
    } else if (auto* use = dynamic_cast<const net::BattleMessage374*>(&m)) {
      sent.emplace_back(374, use->Data.SlotId.value, int64_t(use->Data.ObjectId.value), 0);
    } else if (auto* revive = dynamic_cast<const net::BattleMessage226*>(&m)) {
      sent.emplace_back(226, revive->Data.SlotId.value, int64_t(revive->Data.CharacterId.value), int64_t(revive->Data.Field4));
    } else if (auto* held = dynamic_cast<const net::BattleMessage520*>(&m)) {
      sent.emplace_back(520, int64_t(held->Data.Field1.value), 0, 0);
    } else if (auto* inUse = dynamic_cast<const net::BattleMessage508*>(&m)) {
      sent.emplace_back(508, inUse->Data.SlotId.value, 0, 0);
    } else if (auto* op = dynamic_cast<const net::BattleMessage400*>(&m)) {
      sent.emplace_back(400, op->Data.SlotId.value, int64_t(op->Data.ObjectId.value), 0);
    } else if (auto* on = dynamic_cast<const net::BattleMessage404*>(&m)) {
      sent.emplace_back(404, on->Data.Field2.value, int64_t(on->Data.Field1.value), 0);
    } else if (auto* b = dynamic_cast<const net::BattleMessage142*>(&m)) {
      sent.emplace_back(142, int64_t(b->Data.ObjectId.value), b->Data.ActionValue.value, int32_t(b->Data.RequestKind));
    } else if (auto* touch = dynamic_cast<const net::BattleMessage71*>(&m)) {
      touches.push_back(touch->Data);
      sent.emplace_back(71, int32_t(touch->Data.Field1), int64_t(touch->Data.Field3.GetCount()), 0);
    } else if (auto* ground = dynamic_cast<const net::BattleMessage33*>(&m)) {
      sent.emplace_back(33, int64_t(ground->Data.SurfaceKind.value), 0, 0);
    } else if (auto* launch = dynamic_cast<const net::BattleMessage128*>(&m)) {
      // The launch request: the new object's id and its integrity value.
      sent.emplace_back(128, int64_t(launch->Data.Field1.value), int64_t(launch->Data.Field4.value), 0);
    } else if (auto* r = dynamic_cast<const net::BattleMessage3*>(&m)) {
      sent.emplace_back(3, int64_t(r->Data.ReportKind), 0, 0);
    } else {
      sent.emplace_back(m.Id(), 0, 0, 0);
    }
  }
  std::vector<Entry> sent;
  /// The melee attacks in full.
  std::vector<net::BattleMessage37Fields> melee;
  /// The shots in full.
  std::vector<net::BattleMessage19Fields> shots;
  /// The touch reports in full.
  std::vector<net::BattleMessage71Fields> touches;
};

}  // namespace kestrel::character::testing
