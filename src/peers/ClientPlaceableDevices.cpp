/*
 * Announces a fixed set of devices once and gives them all back together, with the list of ids and
 * one shared deadline linking Announce to Step.
 */
#include "peers/ClientPlaceableDevices.h"

#include <memory>

#include "core/PackedIdUtil.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "peers/ObjectAnswers.h"

namespace kestrel::peers {

ClientPlaceableDevices::Messages ClientPlaceableDevices::Announce(uint8_t seat, double now) {
  // The count is not lowered when the devices are given back, so a later call still announces
  // nothing.
  if (counts_.announced > 0) return {};
  Messages out;
  for (uint32_t i = 0; i < std::size(kAt); ++i) {
    const uint64_t id = PackedIdUtil::Compose(kObjectKind, seat, i, kItemSlot);
    out_.push_back(id);
    out.push_back(DeviceOut(seat, id, kAt[i]));
    ++counts_.announced;
  }
  giveBackAt_ = now + kOutFor;
  return out;
}

ClientPlaceableDevices::Messages ClientPlaceableDevices::Step(double now) {
  // Announced at 10.0, the devices go back at the first Step at or after 14.0.
  if (out_.empty() || giveBackAt_ < 0 || now < giveBackAt_) return {};
  Messages out;
  for (uint64_t id : out_) {
    auto removed = std::make_shared<net::BattleMessage368>();
    removed->Data.Field1 = id;
    removed->Data.Field2 = kGivenBack;
    out.push_back(std::move(removed));
    ++counts_.givenBack;
  }
  out_.clear();
  return out;
}

}  // namespace kestrel::peers
