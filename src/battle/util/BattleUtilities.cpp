/*
 * Pools transforms, runs registered actions, checks and hashes text, and advances timers in small
 * independent pieces. The pool marks a parked transform by zero scale, which Get undoes. Both
 * action lists hold raw pointers they do not own: registration reaches the list through its
 * singleton, and RunAll works through it from a frame callback. Md5Hex goes through Md5, so both
 * refuse malformed text.
 */
#include "battle/util/BattleUtilities.h"

#include <algorithm>
#include <stdexcept>

#include "battle/effects/Effects.h"
#include "core/CollectionErrors.h"
#include "engine/GameObject.h"
#include "engine/SystemInfo.h"
#include "engine/Time.h"
#include "net/crypto/CryptoUtil.h"

namespace kestrel::battle {

using engine::Ref;
using engine::Transform;
using engine::Vector3;

void TransformPool::HideTemplate() {
  if (templateTransform) templateTransform->SetLocalScale(Vector3::zero());
}

Ref<Transform> TransformPool::Take() {
  // The transform returned last goes out first. Its parent and scale are left as they were, so a
  // direct caller has to set both, as Get does.
  if (!idle_.empty()) {
    Ref<Transform> t = idle_.top();
    idle_.pop();
    return t;
  }
  if (!templateTransform) return nullptr;
  return engine::Object::Instantiate(templateTransform->gameObject())->transform();
}

Ref<Transform> TransformPool::Get(const Ref<Transform>& parent) {
  Ref<Transform> t = Take();
  if (!t) return t;
  t->SetParent(parent, true);
  // Set after the reparenting, so the local scale ends at one whatever the move did to it. Parked
  // transforms and copies of a hidden template start at zero.
  t->SetLocalScale(Vector3::one());
  return t;
}

void TransformPool::Return(const Ref<Transform>& transform) {
  if (!transform) throw ArgumentNullError("TransformPool: a null transform was returned");
  idle_.push(transform);
  transform->SetParent(this->transform(), true);
  transform->SetLocalScale(Vector3::zero());
}

void OneShotActionList::Register(ISingleAction* action) {
  std::vector<ISingleAction*>& list = GetInstance()->actions_;
  if (std::find(list.begin(), list.end(), action) == list.end()) list.push_back(action);
}

void OneShotActionList::RunAll() {
  // An action may register another; it runs at the next pass.
  std::vector<ISingleAction*> running;
  // The swap empties actions_ before the first Run, so an action can register itself again without
  // being taken for a duplicate.
  running.swap(actions_);
  for (ISingleAction* action : running) {
    if (action) action->Run();
  }
}

void RepeatingActionList::Register(ISingleAction* action) {
  if (!action) return;
  std::vector<ISingleAction*>& list = GetInstance()->actions_;
  if (std::find(list.begin(), list.end(), action) == list.end()) list.push_back(action);
}

void RepeatingActionList::Unregister(ISingleAction* action) {
  if (!action || !HasInstance()) return;
  std::vector<ISingleAction*>& list = GetInstance()->actions_;
  list.erase(std::remove(list.begin(), list.end(), action), list.end());
}

// The size is read again at each step, so an action registered during the pass still runs in it.
// Register keeps null out, hence no check here.
void RepeatingActionList::RunAll() {
  // Indexed: an action may unregister itself or others while the list runs.
  for (size_t i = 0; i < actions_.size(); ++i) actions_[i]->Run();
}

namespace {
bool IsUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t more = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      more = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      more = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      more = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte sits at i + more, so a sequence cut short by the end of the text
    // is refused before it is read.
    if (i + more >= text.size()) return false;
    for (size_t k = 1; k <= more; ++k) {
      const auto n = static_cast<unsigned char>(text[i + k]);
      if ((n & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 41 = 233.
      cp = (cp << 6) | (n & 0x3F);
    }
    static constexpr uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (C0 80 decodes to 0, below the 0x80 that two bytes need), surrogates
    // and values past the Unicode range.
    if (cp < kLeast[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += more + 1;
  }
  return true;
}
}  // namespace

std::string DeviceUtil::GetDeviceId() { return engine::SystemInfo::deviceUniqueIdentifier(); }

std::array<uint8_t, 16> DeviceUtil::Md5(std::string_view text) {
  if (!IsUtf8(text)) throw std::invalid_argument("DeviceUtil: the text is not UTF-8");
  return net::crypto::CryptoUtil::Md5({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

std::string DeviceUtil::Md5Hex(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(32);
  for (uint8_t b : Md5(text)) {
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 0x0F]);
  }
  return hex;
}

float FrameTime::TickUnscaled(float& value) {
  value -= engine::Time::unscaledDeltaTime();
  return value;
}

void TimerSystem::Tick(EntityTimer& timer) {
  timer.Elapsed += engine::Time::deltaTime();
  // Strictly greater: a timer with Elapsed equal to Duration still waits.
  if (timer.Elapsed > timer.Duration && timer.Callback) {
    timer.Callback();
    Complete(timer.Entity);
  }
}

int TimedIdComparer::Compare(const TimedId& a, const TimedId& b) {
  if (a.Time < b.Time) return -1;
  if (a.Time > b.Time) return 1;
  // At equal times ids 7 and 3 give 1; only a match in both fields gives 0.
  return a.Id < b.Id ? -1 : (a.Id > b.Id ? 1 : 0);
}

LoopedEffectHandle::LoopedEffectHandle(const std::shared_ptr<IEffect>& effect)
    : effect_(std::dynamic_pointer_cast<EffectObject>(effect)) {
  // A null effect fails the cast as well and ends here.
  if (!effect_) throw std::invalid_argument("LoopedEffectHandle: the effect is not an effect object");
  effect_->SetLoop(true);
}

}  // namespace kestrel::battle
