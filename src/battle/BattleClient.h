#pragma once
// The battle message router: the handler object of battle channel 2. It
// files a handler for every message the server may send, so a known message
// never ends the battle connection; the build check (1014) is checked against
// this build's texts. Every other message goes to the route the battle layers
// above filed for its id (the first route of an id wins), else to the handler
// the scripts set for it, else it is read and dropped: counted apart when the
// client knows the id and has nothing to do with it. An id outside the
// catalogue still closes the connection: the stream has no lengths to skip it
// by.
//
// It also carries the battle the received messages go to (null between
// battles), the scripts' battle start forward and the session-info object.
//
// Handlers run on the main thread inside the channel's update.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "net/battle/runtime/BattleMessageRegistry.h"

namespace kestrel {
class BattleSessionInfo;
}
namespace kestrel::net {
class IMessageChannelSet;
class BattleMessage1006;
struct BattleMessage1006Fields;
struct BattleData11;
}

namespace kestrel::battle {

class BattleSession;

class BattleClient final : public net::IBattleHandlerObject {
 public:
  using MessageHandler = std::function<void(net::IBattleMessage& message)>;
  using Route = std::function<void(std::unique_ptr<net::IBattleMessage>& message)>;
  /// The scripts' battle start: an event name and the start message.
  using ScriptForward = std::function<void(const std::string& event, const net::BattleMessage1006& start)>;

  BattleClient(net::IMessageChannelSet* channels, BattleSessionInfo* info);

  /// The network manager's client when it is a battle client, else null.
  static BattleClient* Current();

  void RegisterHandlers(net::BattleMessageRegistry& registry) override;

  /// Files the route of an id; false (and the earlier route stays) when the id has one.
  /// The route takes the message and may keep it by moving it out.
  bool AddRoute(uint32_t id, Route route);
  bool HasRoute(uint32_t id) const { return routes_.count(id) != 0; }
  size_t RouteCount() const { return routes_.size(); }
  void ClearRoutes() { routes_.clear(); }

  /// The scripts' handler of received messages of this id that have no route
  /// (replaces an earlier one; empty removes it).
  void SetHandler(uint32_t id, MessageHandler handler);
  bool HasHandler(uint32_t id) const { return handlers_.count(id) != 0; }

  /// Marks an id the client reads and takes no action on (no route; a scripts'
  /// handler still takes it first): its messages are not counted as unhandled.
  void AddNoActionId(uint32_t id) { noAction_.insert(id); }
  bool IsNoActionId(uint32_t id) const { return noAction_.count(id) != 0; }

  /// The battle received messages are submitted to; null between battles.
  void SetSession(BattleSession* session) { session_ = session; }
  BattleSession* GetSession() const { return session_; }
  void SetScriptForward(ScriptForward forward) { scriptForward_ = std::move(forward); }
  const ScriptForward& GetScriptForward() const { return scriptForward_; }

  /// The entry of the player in the first list, else in the second; raises
  /// std::out_of_range naming the player when neither has it.
  static const net::BattleData11& FindPlayerEntry(const net::BattleMessage1006Fields& start, uint32_t playerId);

  /// Messages read and dropped so far, and the id of the last one.
  int DroppedCount() const { return dropped_; }
  uint32_t LastDroppedId() const { return lastDropped_; }
  /// The messages dropped with no handler, by id (those of no-action ids left out).
  const std::map<uint32_t, int>& DroppedById() const { return droppedById_; }
  /// The messages of no-action ids read and dropped, by id.
  const std::map<uint32_t, int>& NoActionById() const { return noActionById_; }
  /// Build checks that failed.
  int BuildCheckFailures() const { return buildCheckFailures_; }
  /// Messages the channel handed over, by id.
  const std::map<uint32_t, int>& ReceivedCounts() const { return received_; }
  int ReceivedCount(uint32_t id) const {
    auto it = received_.find(id);
    return it == received_.end() ? 0 : it->second;
  }

  net::IMessageChannelSet* Channels() const { return channels_; }
  BattleSessionInfo* SessionInfo() const { return info_; }

  /// Called for every message the channel hands over: the route of its id
  /// (which may keep it), else the scripts' handler, else dropped. An error a
  /// route raises is logged and ends only that call.
  void Dispatch(std::unique_ptr<net::IBattleMessage> message);
  /// A message the caller keeps: the scripts' handler of its id, else dropped.
  void Dispatch(net::IBattleMessage& message);

 private:

  net::IMessageChannelSet* channels_;
  BattleSessionInfo* info_;
  BattleSession* session_ = nullptr;
  ScriptForward scriptForward_;
  std::unordered_map<uint32_t, Route> routes_;
  std::unordered_map<uint32_t, MessageHandler> handlers_;
  int dropped_ = 0;
  uint32_t lastDropped_ = 0;
  std::map<uint32_t, int> droppedById_;
  std::set<uint32_t> noAction_;
  std::map<uint32_t, int> noActionById_;
  int buildCheckFailures_ = 0;
  std::map<uint32_t, int> received_;
};

}  // namespace kestrel::battle
