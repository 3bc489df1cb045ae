// Animation graph asset files from arbitrary bytes: node, behaviour and
// motion-set files go through the settings reader and are enabled; a node
// asset is built into a tree on a graph owner posing a small humanoid (so
// the IK, look-at and rag-doll jobs run on its stream) and ticked, a motion set is
// made active on a graph component and run for a few frames; last the asset
// is disabled. Nothing may
// crash, and a built tree is torn down cleanly.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/ListPool.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ScriptableObject.h"
#include "engine/SerializedAsset.h"
#include "presentation/graph/AnimGraph.h"
#include "presentation/graph/GraphAssets.h"
#include "support/HumanoidRig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrel;
  static const bool ready = [] {
    engine::Debug::SetLogEnabled(false);
    RegisterGraphAssets();
    return true;
  }();
  (void)ready;
  auto file = engine::SerializedAsset::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  if (!file || file->kind() != engine::SerializedAsset::Kind::Settings) return 0;
  auto clock = std::make_shared<engine::ManualClock>();
  engine::Player player(clock);
  std::unique_ptr<engine::ScriptableObject> asset = file->CreateSettings();  // enabled once its fields are set
  if (auto* node = dynamic_cast<GraphNodeAsset*>(asset.get())) {
    kestrel::testing::HumanoidRig rig;
    GraphOwner owner(rig.animator.get());
    std::unique_ptr<GraphNode> tree = node->CreateNode(owner, nullptr, true);
    if (tree) owner.GetRootMixer().AddInput(tree->GetPlayable(), 0, 1.0f);
    for (int i = 0; i < 4; ++i) owner.Tick(0.3f);
    if (tree) tree->Teardown();
  } else if (auto* set = dynamic_cast<MotionSet*>(asset.get())) {
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("Fuzz");
    engine::Ref<AnimGraph> graph = go->AddComponent<AnimGraph>();
    graph->SetActiveMotionSet(engine::Ref<MotionSet>(set));
    for (int i = 0; i < 4; ++i) {
      clock->AdvanceSeconds(0.1);
      player.Tick();
    }
  }
  if (asset) asset->OnDisable();  // the unload step gives the tables back
  ListPool::ClearAll();
  return 0;
}
