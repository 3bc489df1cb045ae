/*
 * Plays the service's half of a voice room against the engine kit's recorded calls. Each frame
 * first answers the joins and leaves made since the last one through the engine's delegate, then
 * plays one step of a fixed sequence. A join sets the step to 1 and the switch plays it in the
 * same frame, so the calls have to be read before the switch.
 */
#include "host/VoiceServer.h"

#include <vector>

#include "platform/RtcEngine.h"

namespace kestrel::host {

namespace {
constexpr platform::RtcUid kPlayerUid = 7001, kMateUid = 7002;
constexpr const char* kMateAccount = "1002";
}  // namespace

void VoiceServer::Frame(const Say& say) {
  platform::RtcEngineKitStandIn* kit = platform::RtcEngineKit::StandIn();
  std::shared_ptr<platform::RtcEngineStandIn> engine = kit ? kit->engine() : nullptr;
  platform::IRtcEngineDelegate* d = engine ? engine->delegate() : nullptr;
  if (!d) return;
  const std::vector<std::string> calls = engine->callsSince(seen_);
  // Moved on before the calls are answered, so a call the game makes from inside a callback is
  // left for the next frame.
  seen_ += calls.size();
  for (const std::string& call : calls) {
    if (call.rfind("join:", 0) == 0) {
      // "join:<account>:<channel>"
      const size_t colon = call.find(':', 5);
      // The account starts at index 5, after "join:", and ends at the next colon: "join:55:a:b"
      // gives account "55" and channel "a:b". Without that colon the rest is the account and the
      // channel is empty.
      const std::string account = call.substr(5, colon == std::string::npos ? std::string::npos : colon - 5);
      channel_ = colon == std::string::npos ? std::string() : call.substr(colon + 1);
      d->didRegisteredLocalUser(account, kPlayerUid);
      d->didApiCallExecute(0, "rtc.api.join_channel", "");
      d->didJoinChannel(channel_, kPlayerUid, 120);
      say("voice: the service took the player " + account + " into room " + channel_);
      step_ = 1;
    } else if (call == "leave" && step_ != 0) {
      d->didLeaveChannelWithStats();
      say("voice: the service let the player leave room " + channel_);
      step_ = 0;
    }
  }
  switch (step_) {
    case 1:
      engine->SetUserInfo(kMateUid, kMateAccount);
      // The mate's id is known first, its account a moment later.
      d->didJoinedOfUid(kMateUid, 300);
      d->didUpdatedUserInfo({kMateUid, kMateAccount}, kMateUid);
      break;
    case 2:
      d->reportAudioVolumeIndicationOfSpeakers({{0, 80}, {kMateUid, 140}, {7099, 20}}, 160);
      break;
    case 3:
      d->connectionDidInterrupted();
      d->didOccurError(1052);
      // Interrupted long enough, the connection counts as lost before the engine gets the room back.
      d->connectionDidLost();
      break;
    case 4:
      d->didRejoinChannel(channel_, kPlayerUid, 900);
      break;
    case 5:
      d->didOfflineOfUid(kMateUid, 0);
      say("voice: in room " + channel_ + " mate " + kMateAccount +
          " joined and spoke, the connection was interrupted and lost and the room joined again, and the mate left");
      break;
    case 6:
      // Last the service bans the player from the room, as a moderator would.
      d->connectionDidBanned();
      say("voice: the service banned the player from room " + channel_);
      break;
    default:
      return;
  }
  // After the ban the step rests at 7, where the switch returns; being non-zero, it still lets a
  // later leave be answered.
  step_ = step_ == 6 ? 7 : step_ + 1;
}

}  // namespace kestrel::host
