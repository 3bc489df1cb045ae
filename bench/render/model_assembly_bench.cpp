// A 40-part character assembled into its detail levels beside instantiating a
// plain prefab with as many child renderers.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/LODGroup.h"
#include "engine/Player.h"
#include "engine/SkinnedMesh.h"
#include "render/models/ModelAssembler.h"

using namespace kestrel;

namespace {

constexpr int kParts = 40;
// Chosen by i % 4, so each ending goes to 10 of the 40 parts: part5 becomes part5_LOD1, while
// part3 has no marker in its name.
const char* const kMarkers[] = {"_LOD0", "_LOD1", "_LOD2", ""};

// Builds both source objects once, before timing; the loops only copy them. The clock is declared
// before the player, which is built from it.
struct Stage {
  Stage() : clock(std::make_shared<engine::ManualClock>()), player(std::make_unique<engine::Player>(clock)) {
    base = engine::GameObject::Create("CharHero_Base");
    base->AddComponent<engine::LODGroup>()->SetLODCount(3);
    plain = engine::GameObject::Create("Plain");
    for (int i = 0; i < kParts; ++i) {
      engine::Ref<engine::GameObject> part = engine::GameObject::Create("part" + std::to_string(i) + kMarkers[i % 4]);
      part->AddComponent<engine::SkinnedMeshRenderer>();
      part->transform()->SetParent(plain->transform(), false);
    }
  }
  // Destroyed objects are removed at the end of a frame, so without this tick the copies would
  // pile up from one iteration to the next. The step of 1/64 second is exact in binary, so adding
  // it up brings in no rounding.
  void Frame() {
    clock->AdvanceSeconds(1.0 / 64);
    player->Tick();
  }
  std::shared_ptr<engine::ManualClock> clock;
  std::unique_ptr<engine::Player> player;
  engine::Ref<engine::GameObject> base;
  engine::Ref<engine::GameObject> plain;
};

void LodModel_Baseline(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) {
    engine::Ref<engine::GameObject> copy = engine::Object::Instantiate(stage.plain);
    engine::Object::Destroy(copy);
    stage.Frame();
  }
}

void LodModel(benchmark::State& state) {
  Stage stage;
  for (auto _ : state) {
    // The base and the part instances are made as the character views make them, then assembled.
    engine::Ref<engine::GameObject> root = engine::Object::Instantiate(stage.base);
    engine::Ref<engine::GameObject> parts = engine::Object::Instantiate(stage.plain);
    std::vector<engine::Ref<engine::Renderer>> renderers;
    // Passing true takes in inactive children as well. The results are copied into a list of the
    // base Renderer type, which is what AssembleParts is given.
    for (const auto& r : parts->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) renderers.push_back(r);
    render::ModelAssembler::AssembleParts(root, renderers);
    // The part instances are let go only after assembly has read their renderers; both objects
    // then go in the same frame.
    engine::Object::Destroy(parts);
    engine::Object::Destroy(root);
    stage.Frame();
  }
}

BENCHMARK(LodModel_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(LodModel)->Unit(benchmark::kMicrosecond);

}  // namespace
