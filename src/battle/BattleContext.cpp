#include "battle/BattleContext.h"

#include "battle/BattleNotice.h"
#include "battle/CharacterSummary.h"
#include "core/Log.h"
#include "core/PackedIdUtil.h"
#include "net/lobby/ConnectionHolder.h"
#include "settings/RowOverrideCache.h"
#include "ui/UIHelper.h"

namespace kestrel::battle {

namespace {

constexpr uint32_t kCharacterKind = 10;

BattleContext::HelperFactory& HelperFactorySlot(int which) {
  static BattleContext::HelperFactory factories[BattleContext::kHelperCount];
  return factories[which];
}

BattleContext::HelperFactory& PlanarBuilderSlot() {
  static BattleContext::HelperFactory builder;
  return builder;
}

int SessionMode() {
  BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  return info ? info->GetMode() : 0;
}

}  // namespace

TeamCounts::TeamCounts() {
  counts_.AddChanged([this](const render::IntPair& pair) { OnCountsChanged(pair); });
}

void TeamCounts::OnCountsChanged(const render::IntPair& pair) {
  if (listener_) listener_(pair.x, pair.y);
}

ContextFunctions::ContextFunctions() {
  identity = [](int64_t key) { return key; };
  zero = [](const std::any&) { return 0; };
  layoutItem = [](const engine::Ref<engine::Transform>& item) {
    if (!item) return;
    engine::Ref<engine::Transform> root = item->root();
    bool second = SessionMode() == 2;
    ui::UIHelper::SetShownByScale(root->Find(kFirstLayout), second);
    ui::UIHelper::SetShownByScale(root->Find(kSecondLayout), !second);
  };
}

const ContextFunctions& ContextFunctions::Get() {
  static const ContextFunctions functions;
  return functions;
}

void BattleContext::SetHelperFactory(Helper which, HelperFactory factory) {
  if (which < 0 || which >= kHelperCount) return;
  HelperFactorySlot(which) = std::move(factory);
}

void BattleContext::SetPlanarWorldBuilder(HelperFactory builder) { PlanarBuilderSlot() = std::move(builder); }

BattleContext::BattleContext() {
  large_.reserve(1024);
  ContextFunctions::Get();  // the shared functions exist before the first context uses them
  for (int i = 0; i < kHelperCount; ++i) {
    if (HelperFactorySlot(i)) helpers_[i] = HelperFactorySlot(i)();
  }
}

BattleContext::~BattleContext() { settings::RowOverrideCache::RestoreAll(); }

bool BattleContext::AddSystem(std::type_index type, std::shared_ptr<void> system) {
  if (!system) {
    Log::ErrorFormat("BattleContext: no system object for {0}", type.name());
    return false;
  }
  if (!systems_.emplace(type, std::move(system)).second) {
    Log::ErrorFormat("BattleContext: a system of {0} is registered already", type.name());
    return false;
  }
  return true;
}

bool BattleContext::RemoveSystem(std::type_index type) {
  if (systems_.erase(type) == 0) {
    Log::ErrorFormat("BattleContext: no system of {0} to remove", type.name());
    return false;
  }
  return true;
}

std::shared_ptr<void> BattleContext::GetSystem(std::type_index type) const {
  auto it = systems_.find(type);
  return it == systems_.end() ? nullptr : it->second;
}

int BattleContext::AddNoticeListener(NoticeListener listener) {
  const int token = nextNoticeToken_++;
  noticeListeners_.emplace(token, std::move(listener));
  return token;
}

void BattleContext::RemoveNoticeListener(int token) { noticeListeners_.erase(token); }

void BattleContext::RaiseNotice(const BattleNotice& notice, const std::any& second) {
  auto listeners = noticeListeners_;  // a listener may remove itself
  for (auto& [token, listener] : listeners) {
    if (listener) listener(notice, second);
  }
}

void BattleContext::CreatePlanarWorld() {
  if (!PlanarBuilderSlot()) {
    Log::Error("battle context: no planar world builder installed");
    return;
  }
  planarWorld_ = PlanarBuilderSlot()();
}

void BattleContext::SetSource(int kind, uint8_t playerIndex, std::any source, bool flag) {
  sourceRecord_.SetKind(kind).SetPlayerIndex(playerIndex).SetSource(std::move(source)).SetFlag(flag);
}

void BattleContext::UpdateTeamCounts(uint8_t playerNumber) {
  BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  if (info == nullptr) {
    Log::Error("battle context: team counts without a session");
    return;
  }
  const int localTeam = info->GetTeamId();
  const uint64_t excluded = PackedIdUtil::ComposeKindOwner(kCharacterKind, playerNumber);
  int own = 0;
  int other = 0;
  characters_.ForEach([&](const uint64_t&, IBattleCharacter* const& character) {
    if (character == nullptr || character->GetPackedId() == excluded || character->IsDead()) return;
    (character->GetTeamId() == localTeam ? own : other) += 1;
  });
  if (own == 0 || other == 0) return;
  teamCounts_.GetCounts().Set({own, other});
}

ecs::EntityId BattleContext::FindPartEntity(const ecs::IdIndexPair& key) const {
  auto it = partEntities_.find(key);
  return it == partEntities_.end() ? ecs::EntityId{} : it->second;
}

ecs::EntityId BattleContext::RemovePartEntity(const ecs::IdIndexPair& key) {
  auto it = partEntities_.find(key);
  if (it == partEntities_.end()) return ecs::EntityId{};
  ecs::EntityId entity = it->second;
  partEntities_.erase(it);
  return entity;
}

void BattleContext::AddPartEntity(const ecs::IdIndexPair& key, const engine::Ref<ecs::EntityBehaviour>& behaviour) {
  ecs::EntityBehaviour* b = behaviour.get();
  if (!b) {
    Log::Error("BattleContext: no entity behaviour to register under " + key.ToString());
    return;
  }
  AddPartEntity(key, b->GetEntityRef());
}

void BattleContext::AddPartEntity(const ecs::IdIndexPair& key, ecs::EntityId entity) {
  if (!partEntities_.emplace(key, entity).second) {
    Log::Error("BattleContext: a part entity is already registered under " + key.ToString());
  }
}

}  // namespace kestrel::battle
