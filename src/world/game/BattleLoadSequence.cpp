/*
 * Runs the battle's loading as a queue of steps, polling one step per tick. AddBattleSteps fills
 * the queue, ComputeTotalWeight sums the weights while the steps are still queued, and repeated
 * Update calls start, poll and dispose each step in turn. Some steps are themselves queues of
 * actions, which spreads their work over ticks. Step progress is scaled by weight into one
 * fraction, which SetProgress thins out before ReportProgress sends it on. The hooks are shared
 * static state and have to be set before the battle steps are added, because building the unload
 * step already uses them.
 */
#include "world/game/BattleLoadSequence.h"

#include <cmath>

#include "battle/RequestSender.h"
#include "battle/commands/OneOffCommands.h"
#include "battle/match/CurrentMatchHolder.h"
#include "battle/match/MatchReport.h"
#include "battle/session/BattleSession.h"
#include "config/ConfigTables.h"
#include "config/tables/map_tables.gen.h"
#include "core/EventMessenger.h"
#include "core/ListPool.h"
#include "core/Log.h"
#include "engine/GL.h"
#include "engine/Resources.h"
#include "net/lobby/NetworkManager.h"
#include "render/CoroutineRunner.h"
#include "render/DelayedCallQueue.h"
#include "render/PingService.h"
#include "render/pool/PrefabRegistry.h"
#include "session/LoadProgressTable.h"
#include "session/PlayerData.h"
#include "world/GameMain.h"
#include "world/NetworkObjectSetup.h"
#include "world/game/PositionMarkers.h"

namespace kestrel::world {

namespace {
BattleLoadHooks& Hooks() {
  static BattleLoadHooks hooks;
  return hooks;
}

battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}
}  // namespace

// ---- actions ----

void LoadSceneAction::Execute() {
  const BattleLoadHooks& hooks = Hooks();
  if (hooks.switchScene) hooks.switchScene(kSceneState);
  if (hooks.loadScene) hooks.loadScene(SceneName, LoadMode);
  else Log::Error("battle loading: no scene loader for " + SceneName);
}

// ---- action queue steps ----

void ActionQueueStep::Start() {
  // The count is taken here because the queue shrinks as actions run; it sets each action's share
  // of the progress.
  actionCount_ = static_cast<int>(actions_.size());
  SetProgress(0.0f);
}

// With a map row, SceneLoadStep queues six actions: polls 1 to 6 each add 1/6, and poll 7 finds
// the queue empty and finishes.
bool ActionQueueStep::IsDone() {
  if (actions_.empty()) {
    SetProgress(1.0f);
    return true;
  }
  std::unique_ptr<ILoadAction> action = std::move(actions_.front());
  actions_.pop_front();
  // The action has already left the queue, so the step's own Dispose can't reach it; this guard
  // disposes it even when Execute throws.
  struct DisposeOnExit {
    ILoadAction& a;
    ~DisposeOnExit() { a.Dispose(); }
  } dispose{*action};
  action->Execute();
  if (actionCount_ > 0) SetProgress(GetProgress() + 1.0f / static_cast<float>(actionCount_));
  return false;
}

void ActionQueueStep::Dispose() {
  while (!actions_.empty()) {
    std::unique_ptr<ILoadAction> action = std::move(actions_.front());
    actions_.pop_front();
    action->Dispose();
  }
}

UnloadStep::UnloadStep() {
  SetWeight(kWeight);
  // The hook lets go of assets first, so the sweep for unused assets after it can find them
  // unreferenced.
  if (Hooks().releaseBattleAssets) Hooks().releaseBattleAssets();
  engine::Resources::UnloadUnusedAssets();
}

SceneLoadStep::SceneLoadStep(int mapId) {
  SetWeight(kWeight);
  auto maps = config::ConfigTables::GetConfigTable54();
  const config::ConfigRow54* map = maps ? maps->GetRow(mapId) : nullptr;
  if (map) {
    Enqueue(std::make_unique<LoadSceneAction>(MapScenePath(map->GetColumn4()), 0));
  } else {
    Log::ErrorFormat("battle loading: map {0} has no map row; no map scene is loaded", mapId);
  }
  // Empty actions use up one poll each and put two ticks between a scene request and what follows
  // it.
  Enqueue(std::make_unique<CallbackAction>());
  Enqueue(std::make_unique<CallbackAction>());
  Enqueue(std::make_unique<LoadSceneAction>(kCommonScene, 1));
  Enqueue(std::make_unique<CallbackAction>());
  Enqueue(std::make_unique<CallbackAction>());
}

std::string SceneLoadStep::MapScenePath(const std::string& sceneName) {
  // The name is used twice, as folder and as scene: "Harbor" becomes "Maps/Harbor/Harbor".
  return std::string(kMapScenePrefix) + sceneName + kMapSceneSeparator + sceneName;
}

ReadyStep::ReadyStep() {
  // Weight 0 keeps this step out of the total, so the battle's fraction already reaches 1 when the
  // context step ends, at 103 of 103.
  SetWeight(0);
  Enqueue(std::make_unique<CallbackAction>(&ReadyStep::OnBattleReady));
}

void ReadyStep::OnBattleReady() {
  ListPool::Prewarm<PositionMarker>(kPrewarmCount);
  ListPool::Prewarm<render::DelayedCallEntry>(kPrewarmCount);
  battle::PlayEffectCommand::Prewarm(kPrewarmCount);
  render::CoroutineRunner::GetInstance();
  render::PrefabRegistry::GetInstance();
  render::PingService::GetInstance();
  NetworkObjectSetup::Prepare();
  // Sent only after the pools and services above are set up; the session leaves its loading state
  // last, even when there is no sender.
  if (battle::RequestSender* sender = Sender()) sender->SendMessage1007();
  else Log::Error("battle loading: no battle request sender; the server is not told the client is ready");
  if (battle::BattleSession* session = GameMain::GetInstance().GetSession()) session->SetLoading(false);
}

// ---- the other steps ----

bool PreloadStep::IsDone() {
  preloader_.Update();
  if (preloader_.IsDone()) {
    progress_ = 1.0f;
    return true;
  }
  progress_ = preloader_.GetProgress();
  return false;
}

void ContextLoadStep::Start() {
  sequence_ = std::make_unique<StepSequence>();
  // A battle that cannot load is logged there; the step then ends rather than waiting forever.
  if (!GameMain::GetInstance().AttachContextLoading(*sequence_)) sequence_->SetFinished(true);
}

bool ContextLoadStep::IsDone() {
  if (!sequence_ || sequence_->IsFinished()) return true;
  sequence_->Update();
  return false;
}

// ---- the sequence ----

void BattleLoadSequence::SetHooks(BattleLoadHooks hooks) { Hooks() = std::move(hooks); }

BattleLoadSequence::~BattleLoadSequence() {
  // Steps and actions let go of what they hold even when the loading is abandoned.
  DisposeRemaining();
  if (current_) current_->Dispose();
}

BattleLoadSequence& BattleLoadSequence::AddBattleSteps(const session::BattleLoadDescription& description) {
  AddStep(std::make_unique<UnloadStep>());
  AddStep(std::make_unique<SceneLoadStep>(static_cast<int>(description.Start.Field2.Value())));
  AddStep(std::make_unique<PreloadStep>(description));
  AddStep(std::make_unique<ContextLoadStep>());
  AddStep(std::make_unique<ReadyStep>());
  return *this;
}

void BattleLoadSequence::AddStep(std::unique_ptr<ILoadStep> step) {
  if (step) steps_.push_back(std::move(step));
}

void BattleLoadSequence::ComputeTotalWeight() {
  // Only queued steps count, so call this after adding them and before the first Update. The five
  // battle steps give 3 + 30 + 60 + 10 + 0 = 103.
  for (const auto& step : steps_) totalWeight_ += step->GetWeight();
  Raise(prepared_);
}

bool BattleLoadSequence::Update() {
  engine::GL::Clear(true, true, engine::Color::black());
  if (!current_) {
    if (steps_.empty()) {
      if (!completed_.empty()) {
        // The handlers are taken out of the list before they run, so later ticks don't raise them
        // again.
        const std::map<int, Handler> handlers = std::move(completed_);
        completed_.clear();
        Raise(handlers);
      }
      return true;
    }
    current_ = std::move(steps_.front());
    steps_.pop_front();
    current_->Start();
  }
  const bool done = current_->IsDone();
  const int weight = current_->GetWeight();
  // A total of 0 (the weight never computed) reports nothing rather than a division by zero.
  const float total = static_cast<float>(totalWeight_);
  if (done) {
    completedWeight_ += weight;
    std::unique_ptr<ILoadStep> finished = std::move(current_);
    finished->Dispose();
    if (totalWeight_ > 0) SetProgress(static_cast<float>(completedWeight_) / total);
    return false;
  }
  // With the unload step done and the scene step half way, this is (0.5 * 30 + 3) / 103, about
  // 0.175.
  if (totalWeight_ > 0) SetProgress((current_->GetProgress() * static_cast<float>(weight) + completedWeight_) / total);
  return false;
}

void BattleLoadSequence::SetProgress(float progress) {
  // Small moves add up, because lastReported_ changes only on a report: after 0.50, 0.505 is
  // dropped and 0.512 goes out.
  if (std::fabs(lastReported_ - progress) < kReportStep) return;
  lastReported_ = progress;
  ReportProgress(progress);
}

void BattleLoadSequence::ReportProgress(float progress) {
  // The table entry needs both a match report and the local player in it; the event below goes out
  // without either.
  if (const auto& report = battle::CurrentObjectHolder::GetInstance().GetReport()) {
    const auto playerId = static_cast<int32_t>(session::PlayerData::GetInstance().GetPlayerId());
    if (std::shared_ptr<battle::MatchMember> own = report->FindEntry(playerId)) {
      session::LoadProgressTable::GetInstance().SetProgress(own->Id, progress);
    }
  }
  EventMessenger::Broadcast<float>(kProgressEvent, progress);
  if (battle::RequestSender* sender = Sender()) sender->SendMessage1011(progress);
}

void BattleLoadSequence::DisposeRemaining() {
  while (!steps_.empty()) {
    std::unique_ptr<ILoadStep> step = std::move(steps_.front());
    steps_.pop_front();
    step->Dispose();
  }
}

int BattleLoadSequence::Add(std::map<int, Handler>& list, Handler handler) {
  if (!handler) return 0;
  // Ids start at 1, leaving 0 to mean that nothing was added. One counter serves both lists, and
  // the map's key order makes handlers run in the order they were added.
  const int id = nextHandler_++;
  list.emplace(id, std::move(handler));
  return id;
}

void BattleLoadSequence::Raise(const std::map<int, Handler>& list) {
  // A copy: a handler may add or remove handlers.
  const std::map<int, Handler> handlers = list;
  for (const auto& [id, handler] : handlers) handler();
}

}  // namespace kestrel::world
