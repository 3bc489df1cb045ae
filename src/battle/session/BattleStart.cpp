// The battle session's start: the loading steps, the characters and their
// agents, players joining and leaving, the battle and round starts, and the
// focus with its camera target.

#include <any>
#include <exception>
#include <string>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/DelayedCall.h"
#include "battle/ParticipantInfo.h"
#include "battle/audio/BattleAudio.h"
#include "battle/audio/BattleSoundBanks.h"
#include "battle/modes/StandardBattleMode.h"
#include "battle/ports/Sounds.h"
#include "battle/ports/Views.h"
#include "battle/session/PlayerRemovals.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattlePlayerList.h"
#include "battle/session/BattleSession.h"
#include "battle/session/OwnObjects.h"
#include "battle/session/KillReplayStats.h"
#include "battle/session/CameraRig.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/session/EntryResolver.h"
#include "battle/session/Focus.h"
#include "battle/session/InputState.h"
#include "battle/session/ReplayFocus.h"
#include "battle/session/SessionCameras.h"
#include "battle/session/SpectateList.h"
#include "battle/session/SpectatorRoster.h"
#include "battle/session/TeamList.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/map_tables.gen.h"
#include "config/tables/setup_tables.gen.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "core/StepSequence.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "net/lobby/ConnectionHolder.h"
#include "platform/SoundIds.h"
#include "session/AppHooks.h"
#include "session/AssetProvider.h"
#include "settings/BattleSettings.h"
#include "util/TeamRegistry.h"

namespace kestrel::battle {

namespace {
// The hook set sits in a function-local static, so it is built on first use and shared by every
// battle session. SetCharacterHooks replaces the whole set at once. A hook may be empty, which is
// why callers here test one before calling it.
CharacterHooks& Characters() {
  static CharacterHooks hooks;
  return hooks;
}
BattleAppHooks& App() {
  static BattleAppHooks hooks;
  return hooks;
}

// Positions in the sound id tables.
constexpr int kDeviceViewParameter = 20;
constexpr int kEnterDeviceEvent = 700;
constexpr int kLeaveDeviceEvent = 701;
constexpr int kSwitchDeviceEvent = 702;

void HideLoadingView() {
  if (App().hideLoadingView) App().hideLoadingView();
}

engine::Ref<engine::GameObject> LoadPrefab(const std::string& path) {
  return session::AssetProvider::GetInstance().Load<engine::GameObject>(path);
}

// A null target counts as kOtherView, so having no camera target is treated as not being at a
// device. Prop views count as devices, so moving between a device and a prop is a switch and not a
// leave.
bool IsDevice(const ICameraTarget* target) {
  const int kind = target ? target->GetViewKind() : ICameraTarget::kOtherView;
  return kind == ICameraTarget::kDeviceView || kind == ICameraTarget::kPropView;
}

PlayerEntry EntryOf(const CharacterSpawnInfo& info) {
  return {info.ObjectId, info.GetDisplayName(), info.GetTeamId(), info.GetConfigId(), info.GetPlayerUid()};
}
}  // namespace

void BattleSession::SetCharacterHooks(CharacterHooks hooks) { Characters() = std::move(hooks); }
const CharacterHooks& BattleSession::GetCharacterHooks() { return Characters(); }
void BattleSession::SetAppHooks(BattleAppHooks hooks) { App() = std::move(hooks); }
const BattleAppHooks& BattleSession::GetAppHooks() { return App(); }

// ---- loading ----

void BattleSession::LoadRows(const BattleSetupInfo& info, StepSequence& sequence) {
  auto rows52 = config::ConfigTables::GetConfigTable52();
  auto rows54 = config::ConfigTables::GetConfigTable54();
  auto modes = config::ConfigTables::GetBattleModeTable();
  auto rows88 = config::ConfigTables::GetConfigTable88();
  // A missing table gives a null row just as a missing key does, so the later steps need test only
  // the row pointer.
  row52_ = rows52 ? rows52->GetRow(info.keyB, info.keyA) : nullptr;
  row54_ = rows54 ? rows54->GetRow(info.keyA) : nullptr;
  if (modes) modeRow_ = modes->GetRow(info.keyB);
  // The result screens name the mode from the registry, after this session may be gone; a start that
  // names no known mode leaves none there, not the last battle's.
  if (util::TeamRegistry* teams = session::AppHooks::TeamRegistry()) teams->SetMode(modeRow_ ? modeRow_->GetColumn0() : 0);
  row88_ = rows88 ? rows88->GetRow(info.keyC) : nullptr;
  modeValue_ = info.value.value_or(0);

  // Each step has to report its own end. This one and HiddenPrefab call CompleteStep themselves,
  // while SoundBanks and ModeContent pass the sequence on to the code they call. The lambdas hold
  // a raw this, so the session must outlive the sequence.
  sequence.AddStep("SceneContent", [this](StepSequence& s) {
    LoadSceneContent();
    s.CompleteStep();
  });
  sequence.AddStep("SoundBanks", [this](StepSequence& s) {
    // The banks may exist already, since AnnounceScene creates them on demand too; making them
    // anew would drop that object.
    if (!soundBanks_) soundBanks_ = std::make_unique<BattleSoundBanks>();
    soundBanks_->LoadAll(s);
  });
  sequence.AddStep("HiddenPrefab", [this](StepSequence& s) {
    LoadHiddenPrefab();
    s.CompleteStep();
  });
  sequence.AddStep("ModeContent", [this](StepSequence& s) { LoadModeContent(modeValue_, s); });
}

// There is nothing to load here, but the step must still be completed: the lambda that calls this
// method leaves that to it, and without the call the ModeContent step would not be reported as
// done.
void BattleSession::LoadModeContent(int value, StepSequence& sequence) {
  (void)value;
  sequence.CompleteStep();
}

// A prefab that fails to load is logged and the rest goes on. A thrown std::exception skips
// whatever follows it in the try block, but it is caught here so that the SceneContent step still
// reaches its CompleteStep.
void BattleSession::LoadSceneContent() {
  try {
    if (row52_ && !row52_->GetScenePrefabName().empty()) {
      const std::string path = std::string(kScenePrefabFolder) + kScenePrefabPrefix + row52_->GetScenePrefabName();
      engine::Ref<engine::GameObject> prefab = LoadPrefab(path);
      if (prefab) {
        engine::Object::Instantiate(prefab);
      } else {
        Log::Error("BattleSession: no scene prefab for rows (" + std::to_string(row52_->GetModeId()) + ", " +
                   std::to_string(row52_->GetMapId()) + "): " + path);
      }
    }
    if (row88_) {
      engine::Ref<engine::GameObject> prefab = LoadPrefab(row88_->GetPrefabName());
      if (prefab) {
        engine::Object::Instantiate(prefab);
      } else {
        Log::Error("BattleSession: no scene prefab " + row88_->GetPrefabName());
      }
    }
    MakeCamera();
    if (context_) {
      // Characters that are in the context before the session loads are entered in the registry
      // here; those created later are registered by the methods that create them.
      for (IBattleCharacter* character : context_->GetAll<IBattleCharacter>()) RegisterCharacter(character);
    }
    if (BattleManager* manager = BattleManager::GetInstance()) manager->SetSession(this);
    engine::Time::SetTimeScale(1.0f);
  } catch (const std::exception& e) {
    Log::Error(std::string("BattleSession: loading the scene content failed: ") + e.what());
  }
}

// The rig is given a raw pointer to the pose, so the two are replaced together: a new pose with
// the old rig would leave that rig pointing at freed memory. BeginLive calls this again for a
// fresh pair.
void BattleSession::MakeCamera() {
  cameraPose_ = std::make_unique<CameraPose>();
  cameraPose_->nearClipPlane = settings::BattleSettings::GetInstance().BattleStart.CameraNearClip;
  cameraRig_ = std::make_unique<CameraRig>(cameraPose_.get());
}

void BattleSession::LoadHiddenPrefab() {
  // The list is cleared before the prefab is loaded, so a failed load leaves it without the
  // objects of an earlier battle.
  HiddenSceneObjects::Clear();
  engine::Ref<engine::GameObject> prefab = LoadPrefab(kHiddenPrefab);
  if (!prefab) {
    Log::Error(std::string("BattleSession: no prefab ") + kHiddenPrefab);
    return;
  }
  BattleManager* manager = BattleManager::GetInstance();
  engine::Ref<engine::Transform> parent = manager ? manager->gameObject()->transform() : nullptr;
  engine::Ref<engine::GameObject> instance = engine::Object::Instantiate(prefab, parent, false);
  HiddenSceneObjects::Add(instance);
}

void BattleSession::AddRemoteCharacterStep(std::unique_ptr<CharacterSpawnInfo> info, StepSequence& sequence) {
  // A lambda that owned the unique_ptr directly could not be copied, as a std::function requires,
  // so the info sits behind a shared_ptr. Running the step moves the info out; a second run would
  // pass null, which CreateRemoteCharacter ignores.
  auto held = std::make_shared<std::unique_ptr<CharacterSpawnInfo>>(std::move(info));
  sequence.AddStep("RemoteCharacter", [this, held](StepSequence& s) {
    CreateRemoteCharacter(std::move(*held));
    s.CompleteStep();
  });
}

void BattleSession::AddLocalCharacterStep(std::unique_ptr<CharacterSpawnInfo> info, StepSequence& sequence) {
  // The id is taken while the step is being added, because the info is moved away below.
  // localPlayerId_ is therefore known before the character exists. A null info leaves the old id
  // in place.
  if (info) localPlayerId_ = info->GetCharacterId();
  auto held = std::make_shared<std::unique_ptr<CharacterSpawnInfo>>(std::move(info));
  sequence.AddStep("LocalCharacter", [this, held](StepSequence& s) {
    CreateLocalCharacter(std::move(*held));
    s.CompleteStep();
  });
}

void BattleSession::RunSequence(StepSequence& sequence) { sequence.Start(); }

// A missing prefab is logged but does not stop the call: the maker is handed the null prefab and
// decides what to do with it. The result can be null, either from the maker or because none is
// installed, so callers must test it.
IBattleAgent* BattleSession::MakeAgent(CharacterHooks::AgentKind kind, IBattleCharacter* character,
                                       const std::string& prefabPath, const char* name) {
  if (!Characters().createAgent) {
    Log::Error("BattleSession: no agent maker is installed");
    return nullptr;
  }
  engine::Ref<engine::GameObject> prefab = LoadPrefab(prefabPath);
  if (!prefab) Log::Error("BattleSession: no agent prefab " + prefabPath);
  IBattleAgent* agent = Characters().createAgent(kind, character, prefab, name);
  if (!agent) Log::Error(std::string("BattleSession: no agent ") + name + " for player " +
                         std::to_string(character ? character->GetCharacterId() : 0));
  return agent;
}

void BattleSession::CreateRemoteCharacter(std::unique_ptr<CharacterSpawnInfo> info) {
  if (!info || !Characters().createCharacter) return;
  // The flag is true for a remote character and false for the local one. The info is moved into
  // the maker, so nothing may read it after this line.
  IBattleCharacter* character = Characters().createCharacter(std::move(info), true);
  if (!character) return;
  const auto& names = settings::BattleSettings::GetInstance().BattleStart;
  IBattleAgent* agent = MakeAgent(CharacterHooks::AgentKind::kRemote, character, names.AgentPrefab, kRemoteAgentName);
  if (!agent) return;
  agent->Initialise();
  // Registration waits until the agent exists. If no agent could be made, the method has already
  // returned and the character is in neither the registry nor the player table.
  RegisterCharacter(character);
  if (context_) context_->GetPlayers()[character->GetCharacterId()] = agent;
}

// The local agent goes into the context's own slot and not into the player table. That is why
// Start and OnPhaseChanged handle the local character separately from their loops over the
// players.
void BattleSession::CreateLocalCharacter(std::unique_ptr<CharacterSpawnInfo> info) {
  if (!info || !Characters().createCharacter) return;
  IBattleCharacter* character = Characters().createCharacter(std::move(info), false);
  if (!character) return;
  MakeLocalAgents(character);
  // Registered once, here: a local player back after its death keeps its character.
  if (context_ && context_->GetLocalAgent()) RegisterCharacter(character);
}

// Two agents are made for the one character. The proxy comes first and is stored with its object
// switched off; failing to make it does not stop the real agent. Without the real agent the
// context's slot is not filled here, and CreateLocalCharacter registers the character only if that
// slot holds an agent.
void BattleSession::MakeLocalAgents(IBattleCharacter* character) {
  const auto& names = settings::BattleSettings::GetInstance().BattleStart;
  if (IBattleAgent* proxy =
          MakeAgent(CharacterHooks::AgentKind::kLocalProxy, character, names.AgentPrefab, kLocalProxyName)) {
    if (context_) context_->SetLocalProxy(proxy);
    if (engine::GameObject* object = proxy->GetGameObject().get()) object->SetActive(false);
  }
  IBattleAgent* agent =
      MakeAgent(CharacterHooks::AgentKind::kLocal, character, names.LocalAgentPrefab, kLocalAgentName);
  if (!agent) return;
  agent->Initialise();
  if (context_) context_->SetLocalAgent(agent);
  // SessionCameras keeps its own record of the local agent, so it has to be told whenever the
  // context is; BeginLive sets the same pair.
  SessionCameras::SetLocalAgent(agent);
}

// The cast filters: a character that is not a RegistryMember is skipped without a message. Members
// of characters_ get their LateTick from LateUpdateCamera.
void BattleSession::RegisterCharacter(IBattleCharacter* character) {
  if (auto* member = dynamic_cast<RegistryMember*>(character)) characters_.Add(member);
}

void BattleSession::UnregisterCharacter(IBattleCharacter* character) {
  if (auto* member = dynamic_cast<RegistryMember*>(character)) characters_.Remove(member);
}

// ---- joins and leaves ----

namespace {
int heldPlayers = 0;
int keptCommands = 0;
}  // namespace

int PlayerRemovals::HeldPlayers() { return heldPlayers; }
int PlayerRemovals::KeptCommands() { return keptCommands; }
// Counts holds, not distinct players, and the totals are not reset. Two holds with 3 and 4 kept
// commands give 2 held players and 7 kept commands, even if both were the same player.
void PlayerRemovals::CountHeld(int commands) {
  ++heldPlayers;
  keptCommands += commands;
}


// Each record takes one of two paths. A player held out by a rewind gets the kept agent put back
// in the table and list; anyone else gets a new character and agent. Null records, and records for
// which no info or character can be made, are skipped without stopping the others.
void BattleSession::AddJoinedPlayers(const std::vector<const net::BattleData11*>& records) {
  if (!context_) return;
  IBattleAgent* local = context_->GetLocalAgent();
  IBattleCharacter* localCharacter = local ? local->GetCharacter() : nullptr;
  const int localTeam = localCharacter ? localCharacter->GetTeamId() : 0;
  const auto& names = settings::BattleSettings::GetInstance().BattleStart;
  for (const net::BattleData11* record : records) {
    if (!record) continue;
    const uint8_t id = static_cast<uint8_t>(record->Field3.Value());
    // The replayed join of a player the rewind held out: the same character and agent come back, so the
    // commands recorded on them replay as they did live.
    if (auto held = heldJoiners_.find(id); held != heldJoiners_.end()) {
      // The agent pointer is copied before the erase, which destroys the map entry it is read
      // from.
      IBattleAgent* agent = held->second.second;
      heldJoiners_.erase(held);
      if (agent) {
        context_->GetPlayers()[id] = agent;
        BattlePlayerList::Join(*context_, agent);
      }
      continue;
    }
    if (!Characters().createCharacter) continue;
    // Sides are relative to the local player. With the local character on team 2, a joiner on team
    // 1 is an enemy and one on team 2 is not. Without a local character the comparison is against
    // 0.
    const bool enemy = static_cast<int>(record->Field5) != localTeam;
    // Entries already stored for this id take precedence; the record's base entries are built when
    // there are none.
    std::vector<int32_t> entries =
        EntryResolver::HasEntries(id) ? EntryResolver::GetEntries(id) : EntryResolver::BuildBaseEntries(*record);
    std::unique_ptr<CharacterSpawnInfo> info = CharacterSpawnInfo::Create(*record, enemy, std::move(entries));
    if (!info) continue;
    IBattleCharacter* character = Characters().createCharacter(std::move(info), true);
    if (!character) continue;
    // Unlike in CreateRemoteCharacter, registration comes before the agent. A joiner whose agent
    // cannot be made is still registered and has its items enabled, but it is in neither the
    // player table nor the player list.
    RegisterCharacter(character);
    IBattleAgent* agent = MakeAgent(CharacterHooks::AgentKind::kRemote, character, names.AgentPrefab, kRemoteAgentName);
    if (agent) {
      agent->Initialise();
      context_->GetPlayers()[character->GetCharacterId()] = agent;
      BattlePlayerList::Join(*context_, agent);
    }
    character->SetItemsEnabled(true);
    // The feed names a player who joins the running battle, once: a replay adding them again is silent.
    if (!IsReplaying()) context_->RaisePlayerNotice(id, std::any());
  }
}

// Puts every held player that has an agent back into the table and list without waiting for its
// join to replay. The map is moved out and emptied first, so no entry stays held afterwards, even
// when there is no context to restore into.
void BattleSession::RestoreHeldJoiners() {
  auto held = std::move(heldJoiners_);
  heldJoiners_.clear();
  if (!context_) return;
  for (auto& [id, pair] : held) {
    if (!pair.second) continue;
    context_->GetPlayers()[id] = pair.second;
    BattlePlayerList::Join(*context_, pair.second);
  }
}

// What a leave does depends on the state. During a rewind the player is only taken out of the
// table and list and kept in heldJoiners_. Otherwise the agent is torn down, the commands aimed at
// the character are dropped and the character is unregistered, in that order.
void BattleSession::RemoveLeftPlayers(const std::vector<const net::BattleData11*>& records) {
  if (!context_) return;
  for (const net::BattleData11* record : records) {
    if (!record) continue;
    const int id = static_cast<int>(record->Field3.Value());
    if (heldJoiners_.count(id) != 0) continue;  // already out until its join replays
    IBattleCharacter* character = GetCharacterById(id);
    auto it = context_->GetPlayers().find(id);
    // The agent has to be read before the erase on the next line, because the iterator is invalid
    // after it.
    IBattleAgent* agent = it == context_->GetPlayers().end() ? nullptr : it->second;
    if (it != context_->GetPlayers().end()) context_->GetPlayers().erase(it);
    if (!character) {
      Log::Error("BattleSession: player " + std::to_string(id) + " left without a character");
      continue;
    }
    BattlePlayerList::Leave(*context_, character);
    if (state_ == kRewinding) {
      // A rewind taking back the player's join: the player is out of the battle until the replayed join,
      // but its character and agent are kept, so neither this replay nor a later one loses its commands.
      const int kept = timeline_.CountTargeting([character](const void* object) { return character->OwnsObject(object); });
      heldJoiners_[id] = {character, agent};
      PlayerRemovals::CountHeld(kept);
      continue;
    }
    // The agent lets go of the character's items now: unregistering releases them, while its view's
    // destruction waits for the frame's end.
    if (agent) {
      agent->Teardown();
      if (agent->IsLive()) agent->DestroyView();
    }
    // By now the agent may be torn down and its view destroyed, so the character must not keep
    // pointing at it.
    character->ClearAgent();
    // Unregistering frees the character's items and components, which recorded and queued commands
    // still point at: those commands go first, so neither a replay nor its undo reaches freed memory.
    const int dropped = timeline_.DropTargeting([character](const void* object) { return character->OwnsObject(object); });
    if (dropped > 0) {
      Log::Info("BattleSession: dropped " + std::to_string(dropped) + (dropped == 1 ? " command" : " commands") +
                " of the removed player " + std::to_string(id));
    }
    // This comes last because the filter above calls OwnsObject on the character, which needs its
    // items to be still in place.
    UnregisterCharacter(character);
  }
}

// ---- starts ----

void BattleSession::Start(float startTime) {
  // Marks the battle as begun. The per-battle figures below are reset here and not in StartRound,
  // so they carry over from round to round.
  started_ = true;
  GetLocalLife() = LocalLife{};
  OwnObjects::Reset();
  GetKillReplayStats() = KillReplayStats{};
  HideLoadingView();
  clock_.Reset(startTime);
  // Read after the reset, so that it is measured on the restarted clock; StartRound keeps the same
  // order.
  battleStartElapsed_ = clock_.GetElapsed();
  SetState(kLive);
  BattleManager* manager = BattleManager::GetInstance();
  if (context_) {
    context_->SetRoundFlag(0);
    if (manager) context_->SetRootObject(manager->GetBattleCamera());
  }
  IBattleAgent* local = context_ ? context_->GetLocalAgent() : nullptr;
  // A dynamic_cast of a null pointer gives null, so without a local agent this clears the focus.
  SetFocus(dynamic_cast<IFocusTarget*>(local));
  if (context_) {
    for (auto& [id, agent] : context_->GetPlayers()) {
      if (agent) agent->OnBattleStart();
    }
  }
  // Without a live local agent no participants are published and the player list is not filled,
  // but the rest of the start still runs: items, team lists, views and the mode's own start.
  if (!local || !local->IsLive()) {
    Log::Error("BattleSession: the battle starts without a local agent");
  } else if (context_) {
    playerEntries_.clear();
    std::vector<std::shared_ptr<ParticipantInfo>> participants;
    const ParticipantInfo::Factory& factory = ParticipantInfo::GetFactory();
    for (auto& [id, agent] : context_->GetPlayers()) {
      IBattleCharacter* character = agent ? agent->GetCharacter() : nullptr;
      if (!character) continue;
      // An entry needs a spawn record, while the participant record on the next line depends on
      // what the factory returns, so the two lists can differ in length.
      if (const CharacterSpawnInfo* info = character->GetSpawnInfo()) playerEntries_.push_back(EntryOf(*info));
      if (auto record = factory(agent)) participants.push_back(std::move(record));
    }
    if (IBattleCharacter* own = local->GetCharacter()) {
      const CharacterSpawnInfo* info = own->GetSpawnInfo();
      if (info) playerEntries_.push_back(EntryOf(*info));
      auto* queries = dynamic_cast<IParticipantQueries*>(local);
      if (info && queries) {
        // The local player's record comes last, filled through its setters.
        auto record = std::make_shared<ParticipantInfo>(queries);
        record->SetPlayerUid(static_cast<int32_t>(info->GetPlayerUid()));
        record->SetObjectId(ParticipantInfo::ComposeObjectId(info->GetCharacterId()));
        record->SetDisplayName(info->GetDisplayName());
        record->SetConfigId(info->GetConfigId());
        record->SetTeamId(info->GetTeamId());
        record->SetCharacter(own);
        record->FollowLocalAgent();
        participants.push_back(std::move(record));
      } else {
        Log::Error(std::string("BattleSession: the local agent has no ") + (info ? "participant queries" : "spawn record") +
                   "; it gets no participant record");
      }
    }
    // The hook must run before the publish, which moves the vector away.
    if (App().participantsBuilt) App().participantsBuilt(participants);
    context_->PublishParticipants(std::move(participants));
    BattlePlayerList::Fill(*context_);
  }
  if (context_) {
    std::vector<ISceneItem*> items;
    for (ecs::PackedId id : context_->GetSelectableIds()) {
      // Ids that no longer resolve to an item are left out, so the published list holds no null
      // pointers.
      if (ISceneItem* item = context_->FindSelectableItem(id)) items.push_back(item);
    }
    context_->PublishItems(std::move(items));
    BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
    // Without session info the team is 0. Any team other than the spectating one and team one gets
    // no list here.
    const int team = info ? info->GetTeamId() : 0;
    if (team == TeamList::kSpectate) {
      auto list = std::make_shared<SpectateList>();
      if (manager) manager->SetSpectateList(list);
      context_->PublishTeamTwoState(list);
    } else if (team == TeamList::kTeamOne) {
      // An installed hook may supply its own list; the plain TeamList steps in when there is no
      // hook or it returns null. Manager and context then share the same object.
      std::shared_ptr<TeamList> list = Characters().createModeService ? Characters().createModeService() : nullptr;
      if (!list) list = std::make_shared<TeamList>(TeamList::kTeamOne);
      if (manager) manager->SetTeamOneList(list);
      context_->PublishTeamOneState(list);
    }
    context_->PublishObjects(context_->GetAll<IScenePropKey>());
    // The provider looks up the active session on every call instead of capturing this one, so it
    // gives null once no session is active and does not reach a destroyed one.
    context_->GetFocusProvider() = [] {
      BattleSession* session = ActiveBattle::GetSession();
      return session ? session->GetFocusTarget() : nullptr;
    };
  }
  // The application gives the manager what it shows at the round's end.
  if (manager && App().battleStarted) App().battleStarted();
  if (manager) manager->OnBattleStart();
  OpenBattleViews();
  IBattleCharacter* localCharacter = local ? local->GetCharacter() : nullptr;
  // A local character on team 1 waits 4 seconds before the sequence counts as done; any other
  // team, or no local character, waits 1. The delayed call finds the session again when it fires,
  // because this one may be gone by then.
  const float wait = localCharacter && localCharacter->GetTeamId() == 1 ? 4.0f : 1.0f;
  DelayedCall::Run(
      [] {
        if (BattleSession* session = ActiveBattle::GetSession()) session->SetSequenceDone(true);
      },
      wait);
  if (App().setMusicState) App().setMusicState(kBattleMusicState);
  if (mode_) mode_->OnBattleStart(this);
  OnBattleStarted(startTime);
}

// The message carries milliseconds and the clock takes seconds: 2500 becomes 2.5. The first
// message starts the battle; once IsStarted() holds, later ones start a round.
void BattleSession::OnStartMessage(uint32_t timeMs) {
  const float time = static_cast<float>(timeMs) / 1000.0f;
  if (IsStarted()) StartRound(time);
  else Start(time);
}

void BattleSession::StartRound(float startTime) {
  // A replay the round start cuts off never replays the joins it took back.
  RestoreHeldJoiners();
  ReturnLocalPlayer();
  // A device focus does not carry over into the new round and gives way to the local agent. Any
  // other focus is left alone.
  if (focus_ && focus_->IsDeviceFocus() && context_) SetFocus(dynamic_cast<IFocusTarget*>(context_->GetLocalAgent()));
  clock_.Reset(startTime);
  battleStartElapsed_ = clock_.GetElapsed();
  SetState(kLive);
  if (context_) context_->SetRoundFlag(0);
  // A run locked in the last round would walk the new round's character off on its own.
  InputState::GetInstance().AutoMoveLock = 0;
  net::ConnectionHolder::GetInstance().SetStage(3);
  HideLoadingView();
  RefreshModeView();
}

// Goes live for the given character without passing through Start: the clock is not reset,
// started_ is not set here, and no participants, lists or views are set up.
void BattleSession::BeginLive(IBattleCharacter* character, IBattleAgent* agent) {
  RegisterCharacter(character);
  if (context_) context_->SetLocalAgent(agent);
  SessionCameras::SetLocalAgent(agent);
  SetFocus(dynamic_cast<IFocusTarget*>(agent));
  MakeCamera();
  SetState(kLive);
}

void BattleSession::MakeSpectatorRoster() { (void)GetOrCreateRoster(); }

// Can be called repeatedly. SetFocus ignores a roster that already has the focus, while the
// out-of-play target is worked out afresh each time from whether the watched character is blocked.
void BattleSession::WatchSpectatorRoster() {
  // Only a roster the battle manager keeps outlives this call.
  (void)GetOrCreateRoster();
  BattleManager* manager = BattleManager::GetInstance();
  SpectatorRoster* roster = manager ? manager->GetSpectatorRoster().get() : nullptr;
  if (!roster) return;
  SetFocus(roster);
  // Nobody else in play to step to: the session's death camera shows the watched one's fall.
  IBattleCharacter* watched = roster->GetWatchedCharacter();
  if (watched && watched->IsBlocked()) {
    DeathCamera& camera = manager->GetDeathCamera();
    // A death camera that is already running is left to go on instead of being started again for
    // the same fall.
    if (!camera.IsRunning()) camera.StartSequence(watched, nullptr);
    roster->SetOutOfPlayTarget(&camera);
  } else {
    roster->SetOutOfPlayTarget(nullptr);
  }
}

void BattleSession::FocusLocalAgent() {
  if (context_) SetFocus(dynamic_cast<IFocusTarget*>(context_->GetLocalAgent()));
}

// Returns the manager's roster if there is one. Otherwise it builds one, and returns null when
// there is no local character or its id is 0. Without a manager nothing else holds the new roster,
// so it lives only as long as the caller's pointer.
std::shared_ptr<SpectatorRoster> BattleSession::GetOrCreateRoster() {
  BattleManager* manager = BattleManager::GetInstance();
  if (manager && manager->GetSpectatorRoster()) return manager->GetSpectatorRoster();
  BattleContext* context = ActiveBattle::GetContext();
  IBattleAgent* local = context ? context->GetLocalAgent() : nullptr;
  IBattleCharacter* character = local ? local->GetCharacter() : nullptr;
  if (!character || character->GetCharacterId() == 0) return nullptr;
  // Once the local player is detached its proxy in the player table shows the local character.
  const int localId = character->GetCharacterId();
  auto own = context->GetPlayers().find(localId);
  IBattleAgent* shown = own != context->GetPlayers().end() && own->second ? own->second : local;
  // The local player is entered first under its own id and the loop skips that id, so the map is
  // never empty. With local id 3 on team 1 and a table of 3 (proxy), 5 (team 1) and 7 (team 2),
  // the roster gets 3 with the proxy, and 5.
  std::map<int, IBattleAgent*> players{{localId, shown}};
  // The local player watches its team mates; the other side's players are not for it to watch.
  for (const auto& [id, agent] : context->GetPlayers()) {
    IBattleCharacter* mate = agent && id != localId ? agent->GetCharacter() : nullptr;
    if (mate && mate->GetTeamId() == character->GetTeamId()) players.emplace(id, agent);
  }
  auto roster = std::make_shared<SpectatorRoster>(std::move(players), shown);
  if (manager) manager->SetSpectatorRoster(roster);
  return roster;
}

// Refills the pool from scratch: old pieces are destroyed before their references are cleared,
// then kPiecePoolSize inactive ones are added. If the prefab is missing, plain objects take its
// place, so the pool has the same size either way.
void BattleSession::PrewarmPool() {
  BattleManager* manager = BattleManager::GetInstance();
  if (!manager) return;
  manager->piecePrefab = LoadPrefab(kPiecePrefab);
  if (!manager->piecePrefab) Log::Error(std::string("BattleSession: no mesh piece prefab ") + kPiecePrefab);
  for (auto& piece : manager->piecePool) {
    if (piece) engine::Object::DestroyImmediate(piece.get());
  }
  manager->piecePool.clear();
  engine::Ref<engine::Transform> parent = manager->gameObject()->transform();
  for (int i = 0; i < kPiecePoolSize; ++i) {
    engine::Ref<engine::GameObject> piece = manager->piecePrefab
                                                ? engine::Object::Instantiate(manager->piecePrefab, parent, false)
                                                : engine::GameObject::Create("MeshPiece");
    // Only the plain object needs this; an instantiated piece was given its parent when it was
    // made.
    if (!manager->piecePrefab) piece->transform()->SetParent(parent, false);
    piece->SetActive(false);
    manager->piecePool.push_back(piece);
  }
}

// ---- the base mode operations ----

void BattleSession::OpenBattleViews() {
  battle::Views::Open(33, -5, false, {});
  for (int id : {23, 9, 22, 39, 18, 40, 4}) battle::Views::Open(id, -4, {});
  for (int id : {11, 13, 38, 35, 5, 14}) battle::Views::Open(id, 3, {});
  battle::Views::Open(37, 5, {});
}

// With a row88_ the scene is announced by broadcasting the row's text. Without one, the scene's
// sound bank is loaded and its view opened instead.
void BattleSession::AnnounceScene() {
  if (!row88_) {
    if (!soundBanks_) soundBanks_ = std::make_unique<BattleSoundBanks>();
    soundBanks_->Load(kSceneSoundBank);
    battle::Views::Open(kSceneView, 4, {});
    return;
  }
  EventMessenger::Broadcast<std::string>(kSceneTextEvent, row88_->GetColumn3(), true);
}

void BattleSession::RefreshModeView() { StandardBattleMode::RefreshModeView(); }

// Acts on entering phase 1 and on going from phase 1 to another phase that has a value. From 1 to
// 2 the items of team 1 are enabled again; from 2 to 3, or from 1 to no phase, nothing happens. An
// empty optional never equals 1, so the comparisons need no extra test.
void BattleSession::OnPhaseChanged(std::optional<int> previous) {
  if (!context_) return;
  const std::optional<int32_t> phase = context_->GetPhase();
  IBattleAgent* local = context_->GetLocalAgent();
  IBattleCharacter* own = local ? local->GetCharacter() : nullptr;
  if (phase == 1) {
    for (auto& [id, agent] : context_->GetPlayers()) {
      IBattleCharacter* character = agent ? agent->GetCharacter() : nullptr;
      // Only team 1 characters that hold a phase item are affected: the item is equipped and their
      // other use of items is switched off through SetItemsEnabled.
      if (!character || !character->HasPhaseItem() || character->GetTeamId() != 1) continue;
      agent->EquipPhaseItem();
      character->SetItemsEnabled(false);
    }
    if (localPlayerId_ != 0 && own && own->HasPhaseItem() && own->GetTeamId() == 1) {
      local->EquipPhaseItem();
      own->SetItemsEnabled(false);
    }
  } else if (previous == 1 && phase.has_value()) {
    // Wider than the disabling above: everyone on team 1 gets items enabled, with no test for a
    // phase item, so a character that no longer has one is not left disabled.
    if (own && own->GetTeamId() == 1) own->SetItemsEnabled(true);
    for (auto& [id, agent] : context_->GetPlayers()) {
      IBattleCharacter* character = agent ? agent->GetCharacter() : nullptr;
      if (character && character->GetTeamId() == 1) character->SetItemsEnabled(true);
    }
  }
}

// ---- focus and camera target ----

void BattleSession::SetFocus(IFocusTarget* focus) {
  // Setting the same focus again must do nothing, or it would be exited and entered with no real
  // change.
  if (focus == focus_) return;
  IFocusTarget* old = focus_;
  if (old) {
    // The exit runs while focus_ still points at the old focus. The callback made in FocusDevice
    // compares against focus_ to tell whether its own focus is ending, so assigning focus_ earlier
    // would break that test.
    old->OnFocusExit();
    previousFocus_ = old;
  }
  // Raised before focus_ changes, so a listener that asks the session for its focus still gets the
  // old one; the entered event further down is raised after the change.
  if (context_) context_->RaiseFocusChanged(old, focus);
  focus_ = focus;
  if (focus_) focus_->OnFocusEnter();
  if (context_) context_->RaiseFocusEntered(focus_);
  // Clearing the focus leaves the current camera target in place.
  if (focus_) SetCameraTarget(focus_->GetCameraTarget());
  // SetCameraTarget returns early when the target is unchanged, yet the reported record also
  // depends on focus_, so it is reported here in any case.
  ReportCameraTarget();
}

DeviceFocusTally& GetDeviceFocusTally() {
  static DeviceFocusTally tally;
  return tally;
}

void DeviceFocus::Attach(CameraPose& pose) { UpdatePose(pose); }

// The pose comes from values read when the focus was created. No pointer to the device is kept, so
// the view does not follow a device that moves later.
void DeviceFocus::UpdatePose(CameraPose& pose) {
  pose.position = position_;
  pose.rotation = rotation_;
}

void BattleSession::FocusDevice(const IFocusDevice* device) {
  if (!device) {
    Log::Error("BattleSession: no device to focus");
    return;
  }
  DropEndedFocus();
  // The focus ends inside its own exit, while it is still the session's focus.
  auto focus = std::make_unique<DeviceFocus>(device->GetFocusPosition(), device->GetFocusRotation(),
                                             device->GetFocusViewValue(), [this] {
                                               ++GetDeviceFocusTally().ended;
                                               if (objectFocus_ && objectFocus_.get() == focus_) {
                                                 endedFocus_ = std::move(objectFocus_);
                                               }
                                             });
  // The old device focus is kept alive in a local until SetFocus returns, since its exit still
  // runs on it. During that exit objectFocus_ already holds the new focus, so the callback's test
  // fails and ownership stays with this local.
  std::unique_ptr<DeviceFocus> previous = std::move(objectFocus_);
  objectFocus_ = std::move(focus);
  ++GetDeviceFocusTally().focused;
  SetFocus(objectFocus_.get());
  // SetFocus has just stored the old focus as previousFocus_. It is freed when this method
  // returns, so the raw pointer must be cleared first.
  if (previous && previousFocus_ == previous.get()) previousFocus_ = nullptr;
}

// endedFocus_ keeps a finished device focus alive past its own exit, when previousFocus_ may still
// point at it. That pointer is cleared before the object is freed.
void BattleSession::DropEndedFocus() {
  if (endedFocus_ && previousFocus_ == endedFocus_.get()) previousFocus_ = nullptr;
  endedFocus_.reset();
}

// Returns true only when the target really changed, which LateUpdateCamera uses to refresh the
// pose. The old target is detached from the pose before the new one attaches, as both work on the
// same pose.
bool BattleSession::SetCameraTarget(ICameraTarget* target) {
  if (target == cameraTarget_) return false;
  ICameraTarget* old = cameraTarget_;
  if (old && cameraPose_) old->Detach(*cameraPose_);
  cameraTarget_ = target;
  if (target && cameraPose_) target->Attach(*cameraPose_);

  const bool wasDevice = IsDevice(old);
  const bool isDevice = IsDevice(target);
  const uint32_t parameter = platform::SoundParameterIds::Get(kDeviceViewParameter);
  // Going from a character to a device plays the enter and the switch sounds, from one device to
  // another only the switch, and from a device back to a character only the leave sound. Between
  // two other targets just the parameter is set to 0.
  if (isDevice) {
    if (!wasDevice) {
      BattleAudio::SetGlobalParameter(static_cast<int32_t>(parameter), 1);
      BattleAudio::PlayOnDefault(platform::SoundEventIds::Get(kEnterDeviceEvent));
    }
    BattleAudio::PlayOnDefault(platform::SoundEventIds::Get(kSwitchDeviceEvent));
    battle::Views::Refresh(kDeviceView, {1, true});
  } else if (wasDevice) {
    BattleAudio::SetGlobalParameter(static_cast<int32_t>(parameter), 0);
    BattleAudio::PlayOnDefault(platform::SoundEventIds::Get(kLeaveDeviceEvent));
    battle::Views::Refresh(kDeviceView, {1, false});
  } else {
    battle::Sounds::SetRtpcValue(parameter, 0);
  }
  ReportCameraTarget();
  if (BattleManager* manager = BattleManager::GetInstance()) {
    if (engine::Behaviour* mount = manager->GetCameraMount().get()) mount->SetEnabled(true);
  }
  return true;
}

void BattleSession::LateUpdateCamera() {
  // Characters tick before the camera reads its target, so the view is built from this frame's
  // state and not from the last one's. They tick even when there is no camera target.
  if (state_ == kLive || state_ == kReplaying) characters_.LateTick();
  if (!cameraTarget_) return;
  // The focus may change its camera target without a focus change, so it is asked every frame. A
  // new target gets one UpdatePose before the usual LateUpdatePose. It may also be null, hence the
  // second test of cameraTarget_.
  if (focus_ && SetCameraTarget(focus_->GetCameraTarget()) && cameraTarget_ && cameraPose_) {
    cameraTarget_->UpdatePose(*cameraPose_);
  }
  if (!cameraPose_ || !cameraTarget_) return;
  cameraTarget_->LateUpdatePose(*cameraPose_);
  BattleManager* manager = BattleManager::GetInstance();
  if (!manager) return;
  manager->ApplyCameraPose(*cameraPose_, cameraRig_.get());
}

// Puts only the device sound parameter back to 0; cameraTarget_ and the pose stay as they are.
void BattleSession::ReleaseCameraTarget() {
  if (IsDevice(cameraTarget_)) {
    BattleAudio::SetGlobalParameter(static_cast<int32_t>(platform::SoundParameterIds::Get(kDeviceViewParameter)), 0);
  }
}

// Publishes what the camera shows as a kind with one matching id: a character id for character
// views, an object id for devices and props, and neither for anything else.
void BattleSession::ReportCameraTarget() {
  if (!context_) return;
  const int kind = cameraTarget_ ? cameraTarget_->GetViewKind() : ICameraTarget::kOtherView;
  IFocusTarget* localFocus = dynamic_cast<IFocusTarget*>(context_->GetLocalAgent());
  switch (kind) {
    case ICameraTarget::kCharacterView:
      // The last flag is false only when the focus is the local agent itself. The extra null test
      // matters when there is neither a focus nor a local agent: the two pointers are then equal,
      // but the flag must still be true.
      context_->SetCameraTargetRecord(1, cameraTarget_->GetViewCharacterId(), ecs::PackedId(),
                                      focus_ != localFocus || !focus_);
      break;
    case ICameraTarget::kDeviceView:
    case ICameraTarget::kPropView:
      // Here the flag is true when the focus is missing or is of another kind than the view, for
      // example a character focus whose camera target is a device.
      context_->SetCameraTargetRecord(static_cast<uint8_t>(kind), 0, cameraTarget_->GetViewObjectId(),
                                      !focus_ || focus_->GetFocusKind() != kind);
      break;
    default:
      context_->SetCameraTargetRecord(0, 0, ecs::PackedId(), false);
  }
}

}  // namespace kestrel::battle
