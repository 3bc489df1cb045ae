#include "peers/PeerKnockDown.h"

#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_world.gen.h"

namespace kestrel::peers {

std::shared_ptr<net::IBattleMessage> PeerKnockDown::StateOf(const PeerPlayers::Player& client, uint8_t code) {
  std::shared_ptr<net::BattleMessage1130> state = PeerPlayers::StateOf(client);
  state->Data.Field2.Field22 = code;
  return state;
}

std::shared_ptr<net::IBattleMessage> PeerKnockDown::Notice(uint8_t seat, uint8_t code) {
  auto notice = std::make_shared<net::BattleMessage113>();
  notice->Data.Field1.value = seat;
  notice->Data.Field2 = code;
  return notice;
}

std::shared_ptr<net::IBattleMessage> PeerKnockDown::DownOf(const PeerPlayers::Player& client) const {
  return form_ == Form::Notices ? Notice(client.seat, kNoticeDowned) : StateOf(client, kKnockedDown);
}

std::shared_ptr<net::IBattleMessage> PeerKnockDown::UpOf(const PeerPlayers::Player& client) const {
  return form_ == Form::Notices ? Notice(client.seat, kNoticeRevived) : StateOf(client, kCrouching);
}

PeerPlayers::Messages PeerKnockDown::Step(double now, double roundEndsAt, double idleSince,
                                          const PeerPlayers& players) {
  const PeerPlayers::Player* client = nullptr;
  for (const PeerPlayers::Player& p : players.All()) {
    if (!p.simulated) client = &p;
  }
  if (!client || phase_ == Phase::Done) return {};
  if (phase_ == Phase::Waiting) {
    if (idleSince < 0 || now < idleSince + kAfterLastAct || !client->alive) return {};
    if (now > roundEndsAt - kNeedsLeftToGoDown) {
      ++counts_.noTime;
      phase_ = Phase::Done;
      return {};
    }
    ++counts_.downs;
    if (now > roundEndsAt - DownSeconds() - 0.1) {
      ++counts_.leftDown;
      phase_ = Phase::Done;
    } else {
      upAt_ = now + DownSeconds();
      nextNoticeAt_ = now + kNoticeFirstGap;
      phase_ = Phase::Down;
    }
    return {DownOf(*client)};
  }
  // Killed meanwhile, it stays down.
  if (!client->alive) {
    if (now >= upAt_) phase_ = Phase::Done;
    return {};
  }
  if (form_ == Form::Notices && furtherSent_ < 3) {
    if (now < nextNoticeAt_) return {};
    nextNoticeAt_ = now + kNoticeGap;
    static constexpr uint8_t kFurther[] = {kNoticeSecondForm, kNoticeMainForm, kNoticeDowned};
    int* const counted[] = {&counts_.secondForms, &counts_.mainForms, &counts_.downedAgain};
    ++*counted[furtherSent_];
    return {Notice(client->seat, kFurther[furtherSent_++])};
  }
  if (now < upAt_) return {};
  phase_ = Phase::Done;
  ++counts_.ups;
  return {UpOf(*client)};
}

}  // namespace kestrel::peers
