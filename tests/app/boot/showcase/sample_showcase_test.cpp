// The result showcase on the sample data: each listed character is built from
// the base skeleton and its two skin parts with their materials, takes its
// animator controller from a controller file, and stands on the result stage.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/boot/ClientBoot.h"
#include "app/boot/MusicState.h"
#include "app/boot/ResultShowcase.h"
#include "app/resources/AssetLoader.h"
#include "app/resources/EngineAssets.h"
#include "app/resources/ResourceAssetSource.h"
#include "app/resources/ResourceManager.h"
#include "battle/DelayedCall.h"
#include "config/SampleTables.h"
#include "core/EventMessenger.h"
#include "engine/AnimatorController.h"
#include "engine/AnimatorControllerFile.h"
#include "engine/AssetBundle.h"
#include "engine/EngineFixture.h"
#include "engine/Material.h"
#include "engine/Resources.h"
#include "engine/SkinnedMesh.h"
#include "platform/SoundEngine.h"
#include "presentation/graph/GraphAssets.h"
#include "render/ModelLoader.h"
#include "session/AssetProvider.h"
#include "session/LobbyAssetProvider.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/preview/PreviewModelFactory.h"
#include "world/GameMain.h"

namespace kestrel::app {
namespace {

// Sets up what the showcase needs to load real sample data: a recording sound engine, registered
// types and readers, the resource root and the model builders. Nearly all of it is process-wide,
// so TearDown has to undo it for the tests that follow.
class SampleShowcaseTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    platform::SoundEngine::Install(std::make_shared<platform::SoundEngineStandIn>());
    MusicState::Init(engine::GameObject::Create("emitter"));
    battle::DelayedCall::Clear();
    ClientBoot::RegisterTypes();
    RegisterGraphAssets();  // the animator on prefabs
    // Points at the sample data in the source tree, so these tests depend on the contents of those
    // files.
    engine::Resources::SetRoot(kestrel::testing::SourceDir() / "data" / "Resources");
    engine::AnimatorControllerFile::RegisterReader();
    EngineAssets::UseBuiltinResources();
    source_ = std::make_shared<ResourceAssetSource>();
    // Asset requests made through the provider go to this source until TearDown removes it.
    session::AssetProvider::GetInstance().SetSource(source_);
    // Model building goes through builders installed in the loader; TearDown clears the character
    // and stage builders again.
    ui::PreviewModelFactory::InstallBuilders();
  }
  void TearDown() override {
    render::ModelLoader::SetCharacterBuilder(nullptr);
    render::ModelLoader::SetStageBuilder(nullptr);
    session::LobbyAssetProvider::GetInstance().Release();
    ResourceManager::GetInstance().ReleaseAll();  // the next test loads the sample assets afresh
    // The provider lets go of the source before the source releases its assets, so no request can
    // reach it in between.
    session::AssetProvider::GetInstance().SetSource(nullptr);
    source_->Release();
    // Passing null takes the reader for this extension out again; the decoder below is removed the
    // same way.
    engine::Resources::RegisterReader(engine::AnimatorControllerFile::kExtension, nullptr);
    BuiltinResources::SetSource(nullptr);
    engine::AssetBundle::RegisterDecoder(engine::AnimatorControllerFile::kAssetTypeName, nullptr);
    engine::Resources::UnloadAll();
    EventMessenger::Cleanup();
    battle::DelayedCall::Clear();
    MusicState::Reset();
  }

  // As a member it is constructed before SetUp and destroyed after TearDown, so the sample tables
  // are present during both.
  config::testing::ScopedSampleTables tables_;
  std::shared_ptr<ResourceAssetSource> source_;
};

TEST_F(SampleShowcaseTest, EachCharacterIsBuiltFromSkeletonAndSkinPartsWithMaterialsControllerAndStage) {
  std::vector<world::ShowcaseEntry> list(2);
  list[0].bodyId = 1;  // Rook, default skins 101 and 201
  list[0].displayName = "rook";
  list[1].bodyId = 2;  // Wren, default skins 102 and 202
  list[1].displayName = "wren";
  // The showcase takes its characters from the last result, so the list must be stored before the
  // showcase starts.
  world::GameMain::GetInstance().SetLastResult({3, 1}, list);

  auto go = engine::GameObject::Create("showcase");
  // The object stays inactive while the anchors and the stage root are filled in, so the component
  // does not start with empty fields.
  go->SetActive(false);
  auto showcase = go->AddComponent<ResultShowcase>();
  for (int i = 0; i < ResultShowcase::kAnchorCount; ++i) {
    showcase->Anchor(i) = engine::GameObject::Create("anchor")->transform();
  }
  showcase->stageRoot = engine::GameObject::Create("stage root")->transform();
  kestrel::testing::LogCapture log;
  go->SetActive(true);
  Frame();

  ASSERT_EQ(showcase->GetModels().size(), 2u) << log.Dump();
  const char* names[] = {"Rook", "Wren"};
  const char* anims[] = {"rook_anim", "wren_anim"};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(names[i]);
    engine::Ref<engine::GameObject> model = showcase->GetModels()[i];
    ASSERT_TRUE(model) << log.Dump();
    EXPECT_EQ(model->name(), std::string("PreviewCharacter_") + names[i]);
    EXPECT_TRUE(model->transform()->Find("Hips/Spine/Chest/LeftHand")) << "the base skeleton";
    const std::string prefix = names[i];
    // Each part is looked up directly under the model's root by the character's name plus the
    // suffix, for example Rook_Body.
    for (const char* part : {"_Body", "_Arms", "_Gear", "_Head", "_Hair", "_Face"}) {
      engine::Ref<engine::Transform> t = model->transform()->Find(prefix + part);
      std::string children;
      // The child names are gathered only for the failure message, to show what was attached in
      // place of the missing part.
      for (const auto& c : model->transform()->children()) children += c->gameObject()->name() + " ";
      ASSERT_TRUE(t) << part << " hangs from the root; children: " << children << log.Dump();
      auto renderer = t->GetComponent<engine::SkinnedMeshRenderer>();
      ASSERT_TRUE(renderer);
      ASSERT_FALSE(renderer->sharedMaterials().empty());
      // A renderer can have a slot whose material failed to load, so each entry is checked and not
      // only the number of slots.
      for (const auto& m : renderer->sharedMaterials()) EXPECT_TRUE(m) << part << " is dressed";
    }
    // The body is the part with two material slots; for the others one is enough.
    EXPECT_EQ(model->transform()->Find(prefix + "_Body")->GetComponent<engine::SkinnedMeshRenderer>()
                  ->sharedMaterials().size(),
              2u);
    auto animator = model->GetComponent<engine::Animator>();
    ASSERT_TRUE(animator);
    ASSERT_TRUE(animator->runtimeAnimatorController());
    EXPECT_EQ(animator->runtimeAnimatorController()->name(), anims[i]);
    // The animator exposes only the base controller type. The cast confirms that a full controller
    // was read from the file, with its parameters and layers.
    auto* controller = dynamic_cast<engine::AnimatorController*>(animator->runtimeAnimatorController().get());
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->parameters().size(), 2u);
    ASSERT_EQ(controller->layers().size(), 1u);
  }
  ASSERT_TRUE(showcase->GetStage());
  EXPECT_EQ(showcase->GetStage()->name(), "ResultStage(Clone)");
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

// A character wearing the sample showcase set: the loader gives the first model
// the set's sounds, and the showcase posts each id's sound row on the emitter.
TEST_F(SampleShowcaseTest, TheFirstModelOfASetPostsTheSetsShowcaseSounds) {
  std::vector<world::ShowcaseEntry> list(2);
  // Both entries share the same body and skin set, so the second model is a repeat of the first.
  for (auto& entry : list) {
    entry.bodyId = 1;
    entry.skinSetId = 302;
  }
  world::GameMain::GetInstance().SetLastResult({3, 1}, list);
  auto go = engine::GameObject::Create("showcase");
  go->SetActive(false);
  auto showcase = go->AddComponent<ResultShowcase>();
  // The anchors are left unset here, and both models are still expected.
  showcase->stageRoot = engine::GameObject::Create("stage root")->transform();
  auto* sound = platform::SoundEngine::StandIn();
  // Events posted before the showcase is activated are excluded by remembering where the list
  // ended.
  const size_t before = sound->posted().size();
  kestrel::testing::LogCapture log;
  go->SetActive(true);
  Frame();

  ASSERT_EQ(showcase->GetModels().size(), 2u) << log.Dump();
  std::vector<uint32_t> posted;
  for (size_t i = before; i < sound->posted().size(); ++i) posted.push_back(sound->posted()[i].eventId);
  // The event id is derived from the name, so the test states the name and not a bare number.
  EXPECT_EQ(posted, std::vector<uint32_t>{platform::SoundIdFromName("showcase_entry")}) << "the second model posts none";
  EXPECT_TRUE(log.Contains("1 sound event(s) posted")) << log.Dump();
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

// The showcase a battle raises from its prefab: the five anchors and the
// stage root resolve, the models stand on the first anchors, and raising it
// again keeps the one in the scene.
TEST_F(SampleShowcaseTest, TheRaisedPrefabPlacesTheModelsOnItsAnchorsOnce) {
  std::vector<world::ShowcaseEntry> list(2);
  list[0].bodyId = 1;
  list[0].displayName = "rook";
  list[1].bodyId = 2;
  list[1].displayName = "wren";
  world::GameMain::GetInstance().SetLastResult({1, 1}, list);
  kestrel::testing::LogCapture log;
  // No component is assembled by hand here: the anchors and the stage root must come from the
  // prefab's own references.
  engine::Ref<ResultShowcase> showcase = ResultShowcase::Raise();
  ASSERT_TRUE(showcase) << log.Dump();
  for (int i = 0; i < ResultShowcase::kAnchorCount; ++i) {
    ASSERT_TRUE(showcase->Anchor(i)) << i;
    EXPECT_EQ(showcase->Anchor(i)->gameObject()->name(), "Anchor" + std::to_string(i + 1));
  }
  ASSERT_TRUE(showcase->stageRoot);
  Frame();  // its start shows
  ASSERT_EQ(showcase->GetModels().size(), 2u) << log.Dump();
  for (const auto& model : showcase->GetModels()) ASSERT_TRUE(model) << log.Dump();
  EXPECT_EQ(showcase->GetModels()[1]->transform()->position(), showcase->anchor2->position());
  // Guards the check above: if both anchors stood at the same point, a model on the wrong one
  // would go unnoticed.
  EXPECT_NE(showcase->anchor1->position(), showcase->anchor2->position());
  // The showcase also writes the anchor's position back into the stored entry, where other code
  // can read it.
  EXPECT_EQ(world::GameMain::GetInstance().GetShowcaseEntries()[1].anchorPosition, showcase->anchor2->position());
  ASSERT_TRUE(showcase->GetStage());
  EXPECT_EQ(showcase->GetStage()->transform()->parent().get(), showcase->stageRoot.get());
  // Raising again returns the same instance, compared here by pointer.
  EXPECT_EQ(ResultShowcase::Raise().get(), showcase.get());
  // A second frame would let a wrongly created copy start, or the first one show its models again.
  Frame();
  EXPECT_EQ(showcase->GetModels().size(), 2u) << "raised once, shown once";
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

// Parse works on text alone and needs no registered reader or resource root, so this runs without
// the fixture. The second argument is the file name used in log messages.
TEST(ControllerFileTest, AFileGivesItsParametersStatesAndTransitionsAndABadOneNothing) {
  const std::string text = R"({"kind": "animator-controller", "name": "Hero",
    "parameters": [{"name": "Speed"}, {"name": "Armed", "type": "bool", "default": true}, {"name": "Go", "type": "trigger"}],
    "layers": [{"name": "Base", "weight": 1, "default": "Run",
      "states": [{"name": "Idle"}, {"name": "Run", "speed": 2, "clip": {"length": 0.5, "loop": true}}],
      "transitions": [{"from": "Idle", "to": "Run", "duration": 0.1, "exitTime": 0.8,
                       "conditions": [{"mode": "greater", "threshold": 0.5, "parameter": "Speed"}]},
                      {"to": "Idle", "conditions": [{"parameter": "Go"}]}]}]})";
  std::unique_ptr<engine::AnimatorController> c = engine::AnimatorControllerFile::Parse(text, "hero.controller");
  ASSERT_TRUE(c);
  // The name comes from the text and not from the file name passed to Parse.
  EXPECT_EQ(c->name(), "Hero");
  ASSERT_EQ(c->parameters().size(), 3u);
  // Speed gives no type in the text, so Float is the default.
  EXPECT_EQ(c->parameters()[0].type, engine::AnimatorControllerParameterType::Float);
  EXPECT_TRUE(c->parameters()[1].defaultBool);
  EXPECT_EQ(c->parameters()[2].type, engine::AnimatorControllerParameterType::Trigger);
  ASSERT_EQ(c->layers().size(), 1u);
  const auto& layer = c->layers()[0];
  ASSERT_EQ(layer.states.size(), 2u);
  // The text names the default state, and the parser turns the name into an index: Run is the
  // second state, so 1.
  EXPECT_EQ(layer.defaultState, 1);
  EXPECT_EQ(layer.states[1].speed, 2);
  ASSERT_TRUE(layer.states[1].motion);
  // The clip has no name of its own and takes that of its state.
  EXPECT_EQ(layer.states[1].motion->name(), "Run");
  EXPECT_FLOAT_EQ(layer.states[1].motion->length(), 0.5f);
  // Transitions are listed on the layer in the text but are stored with the state named by "from".
  ASSERT_EQ(layer.states[0].transitions.size(), 1u);
  const auto& t = layer.states[0].transitions[0];
  EXPECT_EQ(t.destinationState, 1);
  // Giving an exitTime is what switches hasExitTime on; the text has no separate flag for it.
  EXPECT_TRUE(t.hasExitTime);
  EXPECT_FLOAT_EQ(t.exitTime, 0.8f);
  ASSERT_EQ(t.conditions.size(), 1u);
  EXPECT_EQ(t.conditions[0].mode, engine::AnimatorConditionMode::Greater);
  // The transition to Idle has no "from", so it belongs to the layer and can be taken from any
  // state.
  ASSERT_EQ(layer.anyStateTransitions.size(), 1u);
  // A condition without a mode becomes If, which suits a trigger such as Go.
  EXPECT_EQ(layer.anyStateTransitions[0].conditions[0].mode, engine::AnimatorConditionMode::If);

  struct Bad {
    const char* text;
    const char* reason;
  };
  // Each text breaks one rule, and reason is a word the error must contain: the offending value,
  // such as Nowhere for an unknown default state, or a word describing the problem, such as twice
  // for a repeated state name.
  const Bad bad[] = {
      {"{", "parse"},
      {R"({"kind": "prefab"})", "kind"},
      {R"({"kind": "animator-controller", "parameters": [{"name": "A", "type": "vector"}]})", "vector"},
      {R"({"kind": "animator-controller", "layers": [{"default": "Nowhere"}]})", "Nowhere"},
      {R"({"kind": "animator-controller", "layers": [{"states": [{"name": "A"}], "transitions": [{"to": "B"}]}]})",
       "\"B\""},
      {R"({"kind": "animator-controller", "layers": [{"states": [{"name": "A"}, {"name": "A"}]}]})", "twice"},
      {R"({"kind": "animator-controller", "layers": [{"states": [{"name": "A"}], "transitions": [{"to": "A",
         "conditions": [{"mode": "sometimes"}]}]}]})", "sometimes"},
      {R"({"kind": "animator-controller", "layers": [{"weight": "heavy"}]})", "weight"},
  };
  for (const Bad& b : bad) {
    // A new capture for each case keeps the count at one error per text.
    kestrel::testing::LogCapture log;
    // A bad text yields no controller at all, not one with the faulty piece left out.
    EXPECT_FALSE(engine::AnimatorControllerFile::Parse(b.text, "bad.controller")) << b.text;
    EXPECT_EQ(log.Errors(), 1u) << b.text;
    EXPECT_TRUE(log.Contains("bad.controller")) << log.Dump();
    EXPECT_TRUE(log.Contains(b.reason)) << log.Dump();
  }
}

}  // namespace
}  // namespace kestrel::app
