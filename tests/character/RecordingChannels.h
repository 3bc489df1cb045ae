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
/// the item-state, action-state and id-list requests and the state-code report
/// (its code); the id alone for the others (and the melee attacks in full).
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
    } else if (auto* a = dynamic_cast<const net::BattleMessage193*>(&m)) {
      sent.emplace_back(193, a->Data.ActionCode.value, int64_t(a->Data.Field2.value * 100),
                        int64_t(a->Data.Field3.value * 100));
    } else if (auto* l = dynamic_cast<const net::BattleMessage463*>(&m)) {
      const auto& ids = l->Data.Field2.IntArgs;
      sent.emplace_back(463, l->Data.Field1.value, ids ? int64_t(ids->GetCount()) : -1,
                        ids && ids->GetCount() ? int64_t(ids->Items()[0].value) : -1);
    } else if (auto* r = dynamic_cast<const net::BattleMessage3*>(&m)) {
      sent.emplace_back(3, int64_t(r->Data.ReportKind), 0, 0);
    } else {
      sent.emplace_back(m.Id(), 0, 0, 0);
    }
  }
  std::vector<Entry> sent;
  /// The melee attacks in full.
  std::vector<net::BattleMessage37Fields> melee;
};

}  // namespace kestrel::character::testing
