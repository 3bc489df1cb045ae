/*
 * Turns the match clock into a timed series of messages that put the client's player down and get
 * it up again, at most one message a call. Step only moves forward, from Waiting to Done, by way
 * of Down when there is time to get up; the form fixed at construction picks both the messages and
 * their timing. The players are only read, so their own records do not change here.
 */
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
  return form_ != Form::FullState ? Notice(client.seat, kNoticeDowned) : StateOf(client, kKnockedDown);
}

std::shared_ptr<net::IBattleMessage> PeerKnockDown::UpOf(const PeerPlayers::Player& client) const {
  return form_ != Form::FullState ? Notice(client.seat, kNoticeRevived) : StateOf(client, kCrouching);
}

// `i` must stay below FurtherCount(), as neither table checks it; the full-state form has a count
// of 0, so Step never asks for a code there.
uint8_t PeerKnockDown::FurtherCode(int i) const {
  static constexpr uint8_t kFurther[] = {kNoticeSecondForm, kNoticeMainForm, kNoticeDowned};
  // Down in the knock-down, back to the main form from the third, the second form from the third, up
  // from the second; down again, the second form in the knock-down, back to the main form, up from it;
  // down again, up in the knock-down (the end's up).
  static constexpr uint8_t kChain[kChainLength] = {kNoticeDowned,  kNoticeMainForm,   kNoticeDowned,
                                                   kNoticeSecondForm, kNoticeRevived, kNoticeDowned,
                                                   kNoticeSecondForm, kNoticeMainForm, kNoticeRevived,
                                                   kNoticeDowned};
  return form_ == Form::NoticeChain ? kChain[i] : kFurther[i];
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
    // With the round ending at 100, the full-state form goes down and gets up until 98.95, goes
    // down for good until 99.8, and after that sends nothing.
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
      nextNoticeAt_ = now + (form_ == Form::NoticeChain ? kNoticeGap : kNoticeFirstGap);
      phase_ = Phase::Down;
    }
    return {DownOf(*client)};
  }
  // Killed meanwhile, it stays down.
  if (!client->alive) {
    if (now >= upAt_) phase_ = Phase::Done;
    return {};
  }
  // The up waits until these have all gone out, even past upAt_, so a late step delays it and
  // skips no notice. On time, the notices form sends at 1.2, 1.5 and 1.8 s and gets up at 2.1.
  if (furtherSent_ < FurtherCount()) {
    if (now < nextNoticeAt_) return {};
    nextNoticeAt_ = now + kNoticeGap;
    const uint8_t code = FurtherCode(furtherSent_++);
    // The chain's ten come to four downed again, two second forms, two main forms and two ups
    // between; the first down and the last up are counted apart.
    ++(code == kNoticeSecondForm ? counts_.secondForms
       : code == kNoticeMainForm ? counts_.mainForms
       : code == kNoticeDowned   ? counts_.downedAgain
                                 : counts_.upsBetween);
    return {Notice(client->seat, code)};
  }
  if (now < upAt_) return {};
  phase_ = Phase::Done;
  ++counts_.ups;
  return {UpOf(*client)};
}

}  // namespace kestrel::peers
