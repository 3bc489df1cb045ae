/*
 * Builds the listed players' models for the last match result and then runs two delayed steps.
 * Start calls Show, which copies the result and its entries into one shared Sequence, has
 * ShowEntry build, animate and place the models, and hands the Sequence to Step1, which passes it
 * on to Step2. The steps read that copy and not the component, so they don't depend on the
 * showcase still being there. Raise is the entry for a caller without a showcase: it places the
 * prefab, whose start leads back to Show.
 */
#include "app/boot/ResultShowcase.h"

#include <any>
#include <string>

#include "app/boot/MusicState.h"
#include "battle/DelayedCall.h"
#include "config/ConfigTables.h"
#include "config/tables/sound_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/Animator.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "ui/ViewManager.h"
#include "ui/result/MatchResultView.h"
#include "world/GameMain.h"

namespace kestrel::app {

namespace {

// What the two later steps read; lives until the last of them has run.
struct Sequence {
  world::MatchResult result;
  std::vector<world::ShowcaseEntry> entries;
};

// The event name of a sound row; ids without a row name nothing.
std::string SoundEventOf(int id) {
  auto sounds = config::ConfigTables::GetConfigTable80();
  const config::ConfigRow80* row = sounds ? sounds->GetRow(id) : nullptr;
  return row ? row->GetColumn1() : std::string();
}

// front() needs a non-empty list; Step1 returns before scheduling this when there are no entries.
void Step2(const std::shared_ptr<Sequence>& sequence) {
  const world::ShowcaseEntry& first = sequence->entries.front();
  EventMessenger::Broadcast<std::string, int>(EventIds::At(86), first.displayName, first.configId, true);
}

void Step1(const std::shared_ptr<Sequence>& sequence) {
  // A win needs field0 strictly above field1: 3 against 2 plays music 8, while 2 against 2 and 1
  // against 2 both play 9.
  MusicState::SetState(sequence->result.field1 < sequence->result.field0 ? ResultShowcase::kWinMusic
                                                                         : ResultShowcase::kOtherMusic);
  ui::ViewManager& views = ui::ViewManager::GetInstance();
  // The view type is registered on first use; the check keeps a later showcase from registering it
  // again.
  if (!views.IsViewType(typeid(ui::MatchResultView))) views.RegisterView<ui::MatchResultView>(ui::MatchResultView::kPrefab);
  views.Open<ui::MatchResultView>(ui::MatchResultView::kLayer, std::any(ui::ViewArgs{int{ui::MatchResultView::kMatchResult}}));
  EventMessenger::Broadcast(EventIds::At(87), true);
  if (sequence->entries.empty()) return;  // no first player to announce
  // The delay counts from this step, so the event comes about 1 + 8 = 9 s after Show.
  battle::DelayedCall::Run([sequence] { Step2(sequence); }, ResultShowcase::kSecondStepDelay);
}

}  // namespace


int ResultShowcase::EntryTriggerHash() {
  // Computed on the first call and kept, since ShowEntry asks for it once per animator.
  static const int hash = engine::Animator::StringToHash(kEntryTrigger);
  return hash;
}

engine::Ref<ResultShowcase> ResultShowcase::GetInstance() {
  if (!engine::Player::HasCurrent()) return {};
  return engine::Player::Current().FindObjectOfType<ResultShowcase>();
}

void ResultShowcase::BroadcastClosed() { EventMessenger::Broadcast<std::string>(EventIds::At(26), std::string(), true); }

engine::Ref<ResultShowcase> ResultShowcase::Raise() {
  if (engine::Ref<ResultShowcase> present = GetInstance()) return present;
  engine::Ref<engine::GameObject> prefab = engine::Resources::Load<engine::GameObject>(kPrefab);
  if (!prefab) {
    Log::Error(std::string("result showcase: no prefab at ") + kPrefab);
    return {};
  }
  engine::Ref<engine::GameObject> placed = engine::Object::Instantiate(prefab);
  engine::Ref<ResultShowcase> showcase = placed ? placed->GetComponent<ResultShowcase>() : nullptr;
  if (!showcase) {
    Log::Error(std::string("result showcase: the prefab at ") + kPrefab + " carries no showcase");
    // The instance is already placed by now, so it is destroyed here instead of staying behind
    // without a showcase.
    if (placed) engine::Object::Destroy(placed.get());
    return {};
  }
  return showcase;
}

engine::Ref<engine::Transform>& ResultShowcase::Anchor(int i) {
  static constexpr std::array<engine::Ref<engine::Transform> ResultShowcase::*, kAnchorCount> kAnchors{
      &ResultShowcase::anchor1, &ResultShowcase::anchor2, &ResultShowcase::anchor3, &ResultShowcase::anchor4,
      &ResultShowcase::anchor5};
  // at() throws for an index outside 0 to 4; a negative index turns into a huge size_t and is
  // caught the same way.
  return this->*kAnchors.at(static_cast<size_t>(i));
}

// Copies the references set up in the prefab. The models, the stage and the sound count keep their
// defaults, so a copy starts empty and builds its own in Show.
std::unique_ptr<engine::Component> ResultShowcase::Clone() const {
  auto copy = std::make_unique<ResultShowcase>();
  copy->anchor1 = anchor1;
  copy->anchor2 = anchor2;
  copy->anchor3 = anchor3;
  copy->anchor4 = anchor4;
  copy->anchor5 = anchor5;
  copy->stageRoot = stageRoot;
  return copy;
}

void ResultShowcase::Show() {
  world::GameMain& game = world::GameMain::GetInstance();
  if (!game.GetLastResult()) {
    Log::Error("result showcase: no match result to show");
    return;
  }
  soundsPosted_ = 0;
  auto sequence = std::make_shared<Sequence>();
  sequence->result = *game.GetLastResult();
  sequence->entries = game.GetShowcaseEntries();
  for (size_t i = 0; i < sequence->entries.size(); ++i) {
    ShowEntry(sequence->entries[i]);
    // ShowEntry fills anchorPosition and placed in the sequence's copy; writing it back lets
    // readers of the game's list see them too.
    game.GetShowcaseEntries()[i] = sequence->entries[i];
  }
  if (sequence->entries.empty()) {
    Log::Error("result showcase: the result lists no players");
  } else {
    PlaceStage(sequence->entries.front());
  }
  size_t placed = 0;
  for (const world::ShowcaseEntry& entry : sequence->entries) placed += entry.placed ? 1 : 0;
  Log::InfoFormat("result showcase: {0} model(s) built, {1} on their anchors, stage {2}, {3} sound event(s) posted",
                  models_.size(), placed, stage_ ? "placed" : "none", soundsPosted_);
  battle::DelayedCall::Run([sequence] { Step1(sequence); }, kFirstStepDelay);
}

void ResultShowcase::ShowEntry(world::ShowcaseEntry& entry) {
  render::ModelRequest request;
  request.bodyId = entry.bodyId;
  request.skinValueA = entry.skinValueA;
  request.skinValueB = entry.skinValueB;
  request.skinSetId = entry.skinSetId;
  request.itemIdA = entry.itemIdA;
  request.itemIdB = entry.itemIdB;
  request.attachmentIdsA = entry.attachmentIdsA;
  request.attachmentIdsB = entry.attachmentIdsB;
  // Numbers count from 1: models_ is still empty for the first player, which gives 0 + 1.
  request.number = static_cast<int>(models_.size()) + 1;
  render::BuiltModel built = render::ModelLoader::BuildCharacterModel(request);
  // Triggers and sounds come before the anchor test, so a sixth player without an anchor still
  // gets both.
  for (auto& animator : built.animators) {
    if (animator) animator->SetTrigger(EntryTriggerHash());
  }
  for (auto& object : built.activate) {
    if (object) object->SetActive(true);
  }
  if (built.sound) {
    if (!built.sound->eventName.empty()) {
      MusicState::PostSoundEvent(built.sound->eventName);
      ++soundsPosted_;
    }
    for (int id : built.sound->ids) {
      std::string name = SoundEventOf(id);
      if (name.empty()) continue;
      MusicState::PostSoundEvent(name);
      ++soundsPosted_;
    }
  }
  // A null model is stored too and uses up its anchor: if the second build fails, the third player
  // still stands on anchor3.
  models_.push_back(built.model);
  const size_t count = models_.size();
  // From the sixth model on there is no anchor; the model stays in the list but is not moved, and
  // its entry is not marked as placed.
  if (count > static_cast<size_t>(kAnchorCount) || !built.model) return;
  const engine::Ref<engine::Transform>& anchor = Anchor(static_cast<int>(count) - 1);
  if (!anchor) return;
  built.model->transform()->SetPositionAndRotation(anchor->position(), anchor->rotation());
  entry.anchorPosition = anchor->position();
  entry.placed = true;
}

void ResultShowcase::PlaceStage(const world::ShowcaseEntry& first) {
  stage_ = render::ModelLoader::InstantiateStage(render::ModelLoader::kStageKind, first.skinSetId);
  if (!stage_) return;
  // With false the stage doesn't keep its world pose; the local values set next put it exactly on
  // stageRoot.
  stage_->transform()->SetParent(stageRoot, false);
  stage_->transform()->SetLocalPositionAndRotation(engine::Vector3(), engine::Quaternion::identity());
  stage_->transform()->SetLocalScale({1, 1, 1});
}

}  // namespace kestrel::app
