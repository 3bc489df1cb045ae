#pragma once
// Hands the reward notices of lobby tag 141 to the scripts' sink (the
// function the scripts gave GameApp), as (event name, kind, record list). A
// message without records, or of another type, is ignored. Main thread only.

#include "core/Callback.h"
#include "core/Singleton.h"

namespace kestrel::net {
class TaggedMessage;
class Lobby141Request;
}  // namespace kestrel::net

namespace kestrel::app {

class RewardNoticeRelay final : public Singleton<RewardNoticeRelay> {
 public:
  static constexpr int kTag = 141;
  static constexpr const char* kEventName = "REWARD_NOTICE";

  void Init();
  void Release();
  void OnRewardMessage(net::TaggedMessage* message);
  /// A kind-1 notice of four fixed records, handed over as a received one would be.
  void SimulateReward();

 private:
  friend class Singleton<RewardNoticeRelay>;
  RewardNoticeRelay();
  void Forward(const net::Lobby141Request& message);
  Callback<net::TaggedMessage*> listener_;
  bool subscribed_ = false;
};

}  // namespace kestrel::app
