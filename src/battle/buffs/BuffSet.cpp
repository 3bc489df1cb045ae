/*
 * Keeps a battle object's buffs and the effects they switch on. AddOrUpdate stores the data, looks
 * up the rows and lets ApplyEffects compare the effect row with the lists the buff is in; Enter
 * and Leave then change a list and run its side effects. Remove undoes this before the buff is
 * destroyed. Lists, tags, visual effects and screen effects hold plain pointers to buffs owned by
 * the map, so all must let go of a buff before it is erased. Update only refreshes colours and
 * sound parameters; it ends no buff by its time.
 */
#include "battle/buffs/BuffSet.h"
#include "battle/buffs/BuffCounts.h"

#include <algorithm>
#include <limits>
#include <string>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/commands/TargetInterfaces.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/effects/Effects.h"
#include "battle/ports/Sounds.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "config/ConfigTables.h"
#include "config/tables/TableRules.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/buff_tables.gen.h"
#include "config/tables/motion_tables.gen.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "engine/Behaviour.h"
#include "engine/Material.h"
#include "net/battle/messages/data.gen.h"
#include "session/MaterialCache.h"
#include "session/ScreenEffectSlots.h"

namespace kestrel::battle {

namespace {

// Shared by the buff sets of the whole process, not kept per owner.
BuffCounts g_counts;

uint64_t GetOwnerIdOf(const IBattleObject* owner) { return owner ? owner->GetId().value : 0; }

float SessionNow(float fallback) {
  BattleManager* manager = BattleManager::GetInstance();
  BattleSession* session = manager ? manager->GetSession() : nullptr;
  return session ? session->GetNow() : fallback;
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The effect column each kind tests, and the test.
bool Holds(int kind, const config::BuffEffectRow& r) {
  // The case numbers are the values of BuffSet::Kind, from 0 for kPeak to 12 for kScreenLevel, so
  // a change to that enum's order must be made here too. Tests with != 0 also accept negative
  // values. Tags (column 5) and screen effects (column 3) have no case, as ApplyEffects handles
  // them itself.
  switch (kind) {
    case 0: return r.GetColumn6() > 0;
    case 1: return r.GetColumn7() > 0;
    case 2: return r.GetColumn8() > 0;
    case 3: return r.GetColumn17() != 0;
    case 4: return r.GetColumn11() > 0;
    case 5: return r.GetColumn12() > 0;
    case 6: return !r.GetColumn13().empty();
    case 7: return r.GetColumn19() > 0;
    case 8: return r.GetColumn15() != 0;
    case 9: return r.GetColumn18() != 0;
    case 10: return r.GetColumn20() > 0;
    case 11: return r.GetColumn21() > 0;
    case 12: return r.GetColumn22() != 0;
    default: return false;
  }
}

// Closes the gap without reordering the rest, which the getters that take the first or last buff
// of a list rely on.
void Erase(std::vector<Buff*>& list, const Buff* buff) {
  auto it = std::find(list.begin(), list.end(), buff);
  if (it != list.end()) list.erase(it);
}


}  // namespace

// ---- Buff ----

BuffData BuffData::FromMessage(const net::BattleData28& entry) {
  BuffData data;
  data.ConfigId = static_cast<int32_t>(entry.Field3.Value());
  // The start is the local time at which the message is converted. The duration arrives in
  // thousandths: 2500 becomes 2.5.
  data.StartTime = ActiveBattle::Now();
  data.Duration = static_cast<float>(entry.Field5) / 1000.0f;
  data.StartValue = static_cast<float>(entry.Field4);
  return data;
}

void Buff::SetData(const BuffData& data) {
  data_ = data;
  auto buffTable = config::ConfigTables::GetBuffTable();
  // Either row may be missing: without a config row there is no effect row, and a config row may
  // name an effect that has none. Callers test both for null.
  config_ = buffTable ? buffTable->GetRow(data.ConfigId) : nullptr;
  auto effectTable = config::ConfigTables::GetBuffEffectTable();
  effect_ = config_ && effectTable ? effectTable->GetRow(config_->GetEffectId()) : nullptr;
  endTime_ = data.StartTime + data.Duration;
}

bool Buff::PresentationAllowed() const {
  if (!owner_) return false;
  // Only the lowest byte of the id's owner part is taken as the character id, so 0x0103 gives 3.
  const uint32_t player = PackedIdUtil::GetOwner(owner_->GetId().value) & 0xFFu;
  if (ActiveBattle::GetSession()) {
    IBattleCharacter* character = BattleSession::GetCharacterById(static_cast<int>(player));
    if (character && character->GetSpawnConfigId() == kNoPresentationConfig) return false;
  }
  // Show and Hide use the result of the same cast unchecked, which holds only because they ask
  // here first.
  return dynamic_cast<IBuffView*>(owner_) != nullptr;
}

void Buff::Show() {
  // AddOrUpdate calls this on renewals too; the flag keeps a running presentation from being
  // started again.
  if (shown_) return;
  if (!PresentationAllowed() || !effect_ || effect_->GetColumn9().empty()) return;
  dynamic_cast<IBuffView*>(owner_)->ShowBuffEffect(effect_->GetColumn9());
  shown_ = true;
}

void Buff::Hide() {
  if (!PresentationAllowed() || !effect_ || effect_->GetColumn10().empty()) return;
  dynamic_cast<IBuffView*>(owner_)->HideBuffEffect(effect_->GetColumn10());
  shown_ = false;
}

float Buff::GetCurrentValue() const {
  if (!config_) return data_.StartValue;
  // Without a session the start time stands in for the current time, so no time has passed and the
  // value is the start value.
  return config::BuffCurrentValue(*config_, data_.StartValue, data_.StartTime, SessionNow(data_.StartTime));
}

ecs::PackedId Buff::GetOwnerId() const { return owner_ ? owner_->GetId() : ecs::PackedId(); }

// ---- effects records ----

const std::vector<engine::Ref<engine::Renderer>>& BuffVfx::GetRenderers() {
  if (!looked_) {
    // Set before the lookup, so an effect without an object or renderers is not searched again
    // each frame. Renderers added to the object later are not picked up.
    looked_ = true;
    engine::Ref<engine::GameObject> object = effect ? effect->GetGameObject() : engine::Ref<engine::GameObject>();
    if (object) renderers_ = object->GetComponentsInChildren<engine::Renderer>(true);
  }
  return renderers_;
}

void BuffScreenEffect::Apply() const {
  const config::BuffEffectRow* row = buff_ ? buff_->GetEffectRow() : nullptr;
  if (!row) return;
  session::ScreenEffectSlots::GetInstance().Add(row->GetColumn3());
  // Column 3 names both the slot and the material. With no property name in column 4 the material
  // is activated but gets no intensity.
  if (!row->GetColumn4().empty()) {
    session::MaterialCache::GetInstance().SetFloat(row->GetColumn3(), engine::Shader::PropertyToID(row->GetColumn4()),
                                                   GetIntensity());
  }
}

float BuffScreenEffect::GetIntensity() const { return buff_ ? Clamp01(buff_->GetCurrentValue()) : 0.0f; }


// ---- BuffSet ----

void BuffSet::AddOrUpdate(uint32_t buffId, const BuffData& data, IBattleObject* owner) {
  // Map nodes do not move when other buffs come or go, so the address taken here stays valid until
  // this buff is erased.
  auto [it, added] = buffs_.try_emplace(buffId, owner, buffId);
  Buff* buff = &it->second;
  buff->SetData(data);
  if (!buff->GetConfig()) {
    Log::ErrorFormat("BuffSet: buff {0} names config {1}, which has no row; the buff is removed", buffId,
                     data.ConfigId);
    // A buff added just now is in no list and was never announced, so it is dropped without
    // events. An existing one goes through Remove, which clears its memberships and tells
    // listeners.
    if (added) buffs_.erase(it);
    else Remove(buffId);
    return;
  }
  buff->Show();
  ApplyEffects(buff);
  ++(added ? g_counts.added : g_counts.updated);
  Log::Info("buffs: object " + std::to_string(GetOwnerIdOf(owner)) + (added ? " has" : " renews") + " buff " +
            std::to_string(buffId) + " (config " + std::to_string(data.ConfigId) + ")");
  // Raised last, so handlers already see the lists and derived values with this buff in them.
  if (added) BuffAdded.Raise(buff);
  else BuffUpdated.Raise(buff);
}

void BuffSet::Remove(uint32_t buffId) {
  auto it = buffs_.find(buffId);
  if (it == buffs_.end()) {
    Log::Error("BuffSet: no buff " + std::to_string(buffId) + " to remove");
    return;
  }
  Buff* buff = &it->second;
  // Listeners get the buff while it still exists and its effects are in place. BuffRemoved, raised
  // after the erase, can carry only the id.
  BuffRemoving.Raise(buff);
  buff->Hide();
  RemoveEffects(buff);
  buffs_.erase(it);
  ++g_counts.removed;
  BuffRemoved.Raise(buffId);
}

void BuffSet::Clear() {
  // The ids are copied first because Remove erases from the map, which would invalidate an
  // iterator over it.
  std::vector<uint32_t> ids;
  ids.reserve(buffs_.size());
  for (const auto& [id, buff] : buffs_) ids.push_back(id);
  for (uint32_t id : ids) Remove(id);
}

void BuffSet::Update() {
  UpdateVfxColors();
  UpdateSoundParameters();
}

const Buff* BuffSet::Find(uint32_t buffId) const {
  auto it = buffs_.find(buffId);
  return it == buffs_.end() ? nullptr : &it->second;
}

bool BuffSet::InList(Kind kind, const Buff* buff) const {
  const List& list = lists_[kind];
  return std::find(list.begin(), list.end(), buff) != list.end();
}

void BuffSet::Enter(Kind kind, Buff* buff) {
  // Sound and visual effect come before the buff joins the list, as both search it for another
  // buff with the same value. The refreshes come after, as they must count the new buff.
  if (kind == kSound) StartSound(buff);
  if (kind == kVfx) SpawnVfx(buff);
  lists_[kind].push_back(buff);
  if (kind == kMotion) RefreshMotionSpeed();
  if (kind == kScreenLevel) RefreshScreenLevel();
  RefreshFlags();
}

void BuffSet::Leave(Kind kind, Buff* buff) {
  // The buff leaves the list first, so the searches in StopSound and ReleaseVfx find only the
  // remaining buffs and the refreshes no longer count it.
  Erase(lists_[kind], buff);
  if (kind == kSound) StopSound(buff);
  if (kind == kVfx) ReleaseVfx(buff);
  if (kind == kMotion) RefreshMotionSpeed();
  if (kind == kScreenLevel) RefreshScreenLevel();
  RefreshFlags();
}

void BuffSet::RefreshFlags() {
  blocking_ = !lists_[kBlocking].empty();
  secondBlocking_ = !lists_[kSecondBlocking].empty();
  rangeOverride_ = !lists_[kRange].empty();
}

void BuffSet::ApplyEffects(Buff* buff) {
  const config::BuffEffectRow* row = buff->GetEffectRow();
  if (!row) return;  // memberships stay as they were
  // Acts only when membership and column test differ. A renewed buff that still passes keeps its
  // place in the list, and its sound or visual effect is not started a second time.
  auto step = [&](Kind kind) {
    const bool in = InList(kind, buff);
    const bool holds = Holds(kind, *row);
    if (in && !holds) Leave(kind, buff);
    else if (!in && holds) Enter(kind, buff);
  };
  step(kPeak);
  step(kPresence);
  step(kBlocking);
  step(kMotion);
  step(kMultiplier);
  step(kSecondBlocking);
  {
    auto it = tagOfBuff_.find(buff);
    const std::optional<int> old = it == tagOfBuff_.end() ? std::nullopt : std::optional<int>(it->second);
    // A value of 0 or less means no tag, so a renewal can also take a tag away.
    const std::optional<int> next = row->GetColumn5() > 0 ? std::optional<int>(row->GetColumn5()) : std::nullopt;
    SetTag(buff, old, next);
  }
  {
    const bool in = screenEffects_ && screenEffects_->count(buff) != 0;
    const bool holds = row->GetColumn3() > 0;
    if (in && !holds) {
      screenEffects_->erase(buff);
    } else if (!in && holds) {
      // The map is made with the first screen effect and then kept, even when empty. The camera
      // mount is switched on only when a buff gains a screen effect, not when it is renewed with
      // one.
      if (!screenEffects_) screenEffects_ = std::make_unique<std::map<Buff*, BuffScreenEffect>>();
      screenEffects_->emplace(buff, BuffScreenEffect(buff));
      BattleManager* manager = BattleManager::GetInstance();
      if (engine::Behaviour* mount = manager ? manager->GetCameraMount().get() : nullptr) mount->SetEnabled(true);
    }
  }
  step(kSound);
  step(kVfx);
  step(kSoundParameter);
  step(kRange);
  step(kStateValue);
  step(kInteraction);
  step(kScreenLevel);
}

void BuffSet::RemoveEffects(Buff* buff) {
  // Goes by the lists the buff is in, not by its row, so kinds it never entered are skipped.
  auto leaveIfIn = [&](Kind kind) {
    if (InList(kind, buff)) Leave(kind, buff);
  };
  leaveIfIn(kPeak);
  leaveIfIn(kPresence);
  leaveIfIn(kBlocking);
  leaveIfIn(kMultiplier);
  leaveIfIn(kMotion);
  leaveIfIn(kSecondBlocking);
  if (auto it = tagOfBuff_.find(buff); it != tagOfBuff_.end()) SetTag(buff, it->second, std::nullopt);
  if (screenEffects_) screenEffects_->erase(buff);
  leaveIfIn(kSound);
  leaveIfIn(kVfx);
  // Puts the parameter back to its resting value from column 16, because Update stops sending it
  // once the buff is off the list. If another listed buff drives the same parameter, the next
  // Update sets it again.
  if (const config::BuffEffectRow* row = buff->GetEffectRow(); row && row->GetColumn15() != 0) {
    battle::Sounds::SetRtpcValue(static_cast<uint32_t>(row->GetColumn15()), row->GetColumn16());
  }
  leaveIfIn(kSoundParameter);
  leaveIfIn(kRange);
  leaveIfIn(kStateValue);
  leaveIfIn(kInteraction);
  leaveIfIn(kScreenLevel);
}

// Keeps the two tag maps in step: each tagged buff has one tag and stands in that tag's list.
// Going from tag 2 to 5 takes it out of list 2 and puts it at the end of list 5. Emptied lists are
// erased, since HasTag looks only for the key.
void BuffSet::SetTag(Buff* buff, std::optional<int> oldTag, std::optional<int> newTag) {
  if (oldTag == newTag) return;
  if (oldTag) {
    auto list = tagLists_.find(*oldTag);
    if (list != tagLists_.end()) {
      Erase(list->second, buff);
      if (list->second.empty()) tagLists_.erase(list);
    }
    tagOfBuff_.erase(buff);
  }
  if (newTag) {
    tagOfBuff_[buff] = *newTag;
    tagLists_[*newTag].push_back(buff);
  }
}

// The pointer is valid only until the tag's last buff leaves, as the list is then erased.
const std::vector<Buff*>* BuffSet::TryGetTagged(int tag) const {
  auto it = tagLists_.find(tag);
  return it == tagLists_.end() || it->second.empty() ? nullptr : &it->second;
}

Buff* BuffSet::TryGetFirstTagged(int tag) const {
  const std::vector<Buff*>* list = TryGetTagged(tag);
  return list ? list->front() : nullptr;
}

void BuffSet::StartSound(Buff* buff) {
  const std::string& name = buff->GetEffectRow()->GetColumn13();
  // Buffs of this set with the same event name share one sound, so only the first posts it. The
  // effect row is not null here, as ApplyEffects returns early without one.
  for (const Buff* other : lists_[kSound]) {
    if (other->GetEffectRow() && other->GetEffectRow()->GetColumn13() == name) return;
  }
  IBattleObject* owner = buff->GetOwner();
  battle::Sounds::PostEvent(name, owner ? owner->GetGameObject() : engine::Ref<engine::GameObject>());
  ++g_counts.soundsStarted;
}

void BuffSet::StopSound(Buff* buff) {
  const config::BuffEffectRow* row = buff->GetEffectRow();
  const std::string start = row ? row->GetColumn13() : std::string();
  // While another buff with the same start event remains, the sound goes on. Of two such buffs,
  // the first to leave posts nothing and the second posts the event in column 14.
  for (const Buff* other : lists_[kSound]) {
    if (other->GetEffectRow() && other->GetEffectRow()->GetColumn13() == start) return;
  }
  IBattleObject* owner = buff->GetOwner();
  battle::Sounds::PostEvent(row ? row->GetColumn14() : std::string(),
                            owner ? owner->GetGameObject() : engine::Ref<engine::GameObject>());
  ++g_counts.soundsStopped;
}

void BuffSet::SpawnVfx(Buff* buff) {
  const int32_t value = buff->GetEffectRow()->GetColumn19();
  if (vfx_.count(value) != 0) return;
  // Catches a value whose earlier spawn failed and left no record: it is not tried again while a
  // buff with that value is listed.
  for (const Buff* other : lists_[kVfx]) {
    if (other->GetEffectRow() && other->GetEffectRow()->GetColumn19() == value) return;
  }
  auto table = config::ConfigTables::GetConfigTable15();
  const config::ConfigRow15* row = table ? table->GetRow(value) : nullptr;
  if (!row) return;
  IBattleObject* owner = buff->GetOwner();
  engine::Ref<engine::Transform> at = owner ? owner->GetTransform() : engine::Ref<engine::Transform>();
  // An owner without a transform gets the effect at the default position, unrotated and attached
  // to nothing.
  const engine::Vector3 position = at ? at->position() : engine::Vector3();
  const engine::Quaternion rotation = at ? at->rotation() : engine::Quaternion::identity();
  std::shared_ptr<EffectObject> effect;
  if (!EffectSpawner::TryPlayConfiguredEffect(row->GetColumn1(), position, rotation, &effect, true) || !effect) return;
  // Attached to the owner's transform so that the effect moves along with it.
  if (engine::Ref<engine::GameObject> object = effect->GetGameObject(); object && at) {
    object->transform()->SetParent(at, true);
  }
  BuffVfx record;
  record.cfg = row;
  record.effect = std::move(effect);
  record.buff = buff;
  vfx_.emplace(value, std::move(record));
}

void BuffSet::ReleaseVfx(Buff* buff) {
  const config::BuffEffectRow* row = buff->GetEffectRow();
  if (!row) return;
  const int32_t value = row->GetColumn19();
  auto it = vfx_.find(value);
  // Without the handover the record would keep pointing at a buff about to be erased, and
  // UpdateVfxColors reads that pointer each frame.
  for (Buff* other : lists_[kVfx]) {
    if (other->GetEffectRow() && other->GetEffectRow()->GetColumn19() == value) {
      // The record belongs to the value: a remaining buff of it takes it over.
      if (it != vfx_.end() && it->second.buff == buff) it->second.buff = other;
      return;
    }
  }
  // No record exists when the spawn failed, so there is nothing to stop.
  if (it == vfx_.end()) return;
  if (it->second.effect) it->second.effect->Stop();
  vfx_.erase(it);
}

void BuffSet::RefreshMotionSpeed() {
  motionSpeedRow_ = nullptr;
  const List& list = lists_[kMotion];
  if (list.empty()) return;
  // The latest arrival decides. With rows 3 and then 5 listed, 5 applies; when that buff leaves, 3
  // applies again. The counter rises on each successful lookup, so falling back counts too.
  const config::BuffEffectRow* row = list.back()->GetEffectRow();
  auto table = config::ConfigTables::GetMotionSpeedTable();
  motionSpeedRow_ = row && table ? table->GetRow(row->GetColumn17()) : nullptr;
  if (motionSpeedRow_) ++g_counts.motionRows;
}

void BuffSet::RefreshScreenLevel() {
  const List& list = lists_[kScreenLevel];
  if (list.empty()) {
    screenLevel_ = 1.0f;
    return;
  }
  // Starts from the lowest float, not 0, so that negative levels count: -1 alone gives a screen
  // level of 0, while 2 and 5 together give 6.
  float best = std::numeric_limits<float>::lowest();
  for (const Buff* b : list) {
    if (b->GetEffectRow()) best = std::max(best, static_cast<float>(b->GetEffectRow()->GetColumn22()));
  }
  screenLevel_ = best + 1.0f;
  g_counts.screenLevel = std::max(g_counts.screenLevel, screenLevel_);
}

float BuffSet::GetPeakValue() const {
  float peak = 0;
  for (const Buff* b : lists_[kPeak]) peak = std::max(peak, b->GetCurrentValue());
  return peak;
}

float BuffSet::GetPresence() const { return lists_[kPresence].empty() ? 0.0f : 1.0f; }

float BuffSet::GetMultiplier() const {
  float product = 1;
  // Values are fractions added to 1: 0.5 and -0.2 give 1.5 x 0.8 = 1.2. A value of -1 makes the
  // whole product 0, and an empty list gives 1.
  for (const Buff* b : lists_[kMultiplier]) product *= 1.0f + b->GetCurrentValue();
  return product;
}

int32_t BuffSet::GetFirstStateValue() const {
  const List& list = lists_[kStateValue];
  // The earliest arrival decides, unlike the motion speed. Entering this list takes a value above
  // 0, so 0 stands for no value.
  return list.empty() || !list.front()->GetEffectRow() ? 0 : list.front()->GetEffectRow()->GetColumn20();
}

int32_t BuffSet::GetFirstInteractionValue() const {
  const List& list = lists_[kInteraction];
  return list.empty() || !list.front()->GetEffectRow() ? 0 : list.front()->GetEffectRow()->GetColumn21();
}

void BuffSet::UpdateVfxColors() {
  static engine::MaterialPropertyBlock block;  // shared and re-filled: no allocation per frame
  for (auto& [value, record] : vfx_) {
    // An effect row without a property name in column 2 keeps its own colours.
    if (!record.cfg || record.cfg->GetColumn2().empty()) continue;
    const std::vector<engine::Ref<engine::Renderer>>& renderers = record.GetRenderers();
    if (renderers.empty()) continue;
    const config::Rgba tint = config::BuffTint(*record.cfg, record.buff ? record.buff->GetCurrentValue() : 0.0f);
    const engine::Vector4 colour(tint[0], tint[1], tint[2], tint[3]);
    block.SetVector(record.cfg->GetColumn2(), colour);
    for (const auto& r : renderers) {
      // A renderer may have gone since the cached lookup, so each reference is tested again.
      if (engine::Renderer* renderer = r.get()) renderer->SetPropertyBlock(block);
    }
    // The next record may name another property; without clearing, this one's colour would be
    // passed on with it.
    block.Clear();
  }
}

void BuffSet::UpdateSoundParameters() {
  const List& list = lists_[kSoundParameter];
  if (list.empty()) return;
  // Found once before the loop, so all buffs of this pass are judged against the same focus.
  const ecs::PackedId focused = GetFocusedId();
  for (const Buff* b : list) {
    const config::BuffEffectRow* row = b->GetEffectRow();
    if (!row) continue;
    // Only the object the camera follows drives the parameter with its buff's value; others send
    // the resting value. With no focused character nobody counts as followed, not even an owner
    // whose id is empty. If several listed buffs name one parameter, the last one's value is sent
    // last.
    const bool followed = b->GetOwner() && focused != ecs::PackedId() && b->GetOwner()->GetId() == focused;
    const float value = followed ? b->GetCurrentValue() : row->GetColumn16();
    battle::Sounds::SetRtpcValue(static_cast<uint32_t>(row->GetColumn15()), value);
  }
}

const BuffCounts& GetBuffCounts() { return g_counts; }

ecs::PackedId BuffSet::GetFocusedId() {
  BattleContext* context = ActiveBattle::GetContext();
  const CameraTargetRecord* target = context ? context->GetCameraTargetRecord() : nullptr;
  // Kind 1 marks a character target. The session is tested first because the character lookup is a
  // static call that takes no session.
  if (!target || target->kind != 1 || !ActiveBattle::GetSession()) return ecs::PackedId();
  IBattleCharacter* character = BattleSession::GetCharacterById(target->characterId);
  return character ? ecs::PackedId(character->GetPackedId()) : ecs::PackedId();
}

BuffSet* BuffSet::GetFocusedSet() {
  const ecs::PackedId id = GetFocusedId();
  BattleContext* context = ActiveBattle::GetContext();
  if (id == ecs::PackedId() || !context) return nullptr;
  // The focused id is resolved through the context, so the result is null when no buff owner is
  // found for it.
  IBattleObject* owner = context->FindBuffOwner(id);
  return owner ? owner->GetBuffSet() : nullptr;
}

}  // namespace kestrel::battle
