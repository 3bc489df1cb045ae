// Baked lighting that comes and goes with its content: lightmaps appended
// behind the used global slots and emptied again, light bake results, the
// ambient probe, compaction and clearing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/LightmapSettings.h"
#include "engine/Player.h"
#include "engine/RenderComponents.h"
#include "engine/Resources.h"
#include "engine/SerializedAsset.h"
#include "engine/Texture.h"
#include "render/scene/LightmapSet.h"
#include "support/LogCapture.h"

namespace kestrel::render {
namespace {

using engine::GameObject;
using engine::LightmapData;
using engine::LightmapSettings;
using engine::Object;
using engine::Ref;

// Lightmap slots and the ambient probe are global and outlive a set, so they are reset before and
// after each test. Textures are owned by the fixture and passed around as Refs, which lets a test
// see which references a set keeps without a texture disappearing.
class LightmapSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LightmapSettings::Reset();
    engine::RenderSettings::Reset();
  }
  void TearDown() override {
    LightmapSettings::Reset();
    engine::RenderSettings::Reset();
  }
  // The Ref is made from a raw pointer, so the vector entry is what keeps the texture alive until
  // the test ends.
  Ref<Object> Texture(const std::string& name) {
    textures_.push_back(std::make_shared<engine::Texture2D>(name));
    return Ref<Object>(textures_.back().get());
  }
  /// A set on an inactive object, so nothing applies before the test says so.
  Ref<LightmapSet> MakeSet(std::vector<Ref<Object>> colours) {
    Ref<GameObject> go = GameObject::Create("Content");
    // The object is deactivated before the component is added; on an active object the set would
    // wake and apply before its lightmaps are assigned.
    go->SetActive(false);
    Ref<LightmapSet> set = go->AddComponent<LightmapSet>();
    auto maps = std::make_shared<std::vector<LightmapSet::Lightmap>>();
    for (const Ref<Object>& c : colours) maps->push_back({c, Texture("mask")});
    set->SetLightmaps(maps);
    return set;
  }
  // Lists the colour texture of every global slot in order, with a null pointer for an emptied
  // slot, so a comparison covers both content and length.
  static std::vector<Object*> Colours() {
    std::vector<Object*> out;
    for (const LightmapData& d : LightmapSettings::lightmaps()) out.push_back(d.lightmapColor.get());
    return out;
  }

  engine::Player player_;
  std::vector<std::shared_ptr<engine::Texture2D>> textures_;
};

// Three starting positions for the append: a full list, a list with a free tail, and a set that
// has nothing to append. The first slot is remembered in the set because releasing needs it later.
TEST_F(LightmapSetTest, AppendingStartsBehindTheLastUsedSlot) {
  const Ref<Object> a = Texture("A"), b = Texture("B"), c = Texture("C");
  {  // all used: behind them
    LightmapSettings::SetLightmaps({{a, {}}, {b, {}}, {c, {}}});
    // The mode starts as combined directional so that the change to non-directional made by Apply
    // is visible.
    LightmapSettings::SetLightmapsMode(LightmapSettings::kCombinedDirectional);
    const Ref<Object> s0 = Texture("s0"), s1 = Texture("s1");
    Ref<LightmapSet> set = MakeSet({s0, s1});
    set->Apply();
    EXPECT_EQ(set->firstSlot, 3);
    EXPECT_EQ(Colours(), (std::vector<Object*>{a.get(), b.get(), c.get(), s0.get(), s1.get()}));
    EXPECT_TRUE(LightmapSettings::lightmaps()[3].shadowMask);
    EXPECT_EQ(LightmapSettings::lightmapsMode(), LightmapSettings::kNonDirectional);
    EXPECT_FALSE((*set->lightmaps)[0].lightmap);  // the set gave its references up
    EXPECT_FALSE((*set->lightmaps)[0].shadowMask);
    // The entries stay although their references are gone: their number still tells Release how
    // many slots belong to the set.
    EXPECT_EQ(set->lightmaps->size(), 2u);
  }
  {  // a free tail (no colour texture; a shadow mask does not count) is dropped
    // Slot 0 is the last one with a colour texture, so the list shrinks from three to one and the
    // new lightmap lands in slot 1.
    LightmapSettings::SetLightmaps({{a, {}}, {{}, Texture("x")}, {}});
    const Ref<Object> s0 = Texture("s0");
    Ref<LightmapSet> set = MakeSet({s0});
    set->Apply();
    EXPECT_EQ(set->firstSlot, 1);
    EXPECT_EQ(Colours(), (std::vector<Object*>{a.get(), s0.get()}));
  }
  {  // no lightmaps: the list is untouched, the probe is still set
    LightmapSettings::SetLightmaps({{a, {}}});
    Ref<LightmapSet> set = MakeSet({});
    // Green is channel 1, so this coefficient has to turn up in the probe at (1, 4).
    set->ambientGreen[4] = 0.5f;
    set->Apply();
    EXPECT_EQ(set->firstSlot, 0);
    EXPECT_EQ(Colours(), (std::vector<Object*>{a.get()}));
    EXPECT_FLOAT_EQ(engine::RenderSettings::ambientProbe()(1, 4), 0.5f);
  }
}

// Whether slot 0 counts as free after a release depends on the fallback. With one, slot 0 is used
// and the next set starts at 1; without one, both slots are free and the next set starts at 0
// again.
TEST_F(LightmapSetTest, ReleasingPutsTheFallbackIntoSlotZeroAndALaterSetStartsBehindIt) {
  for (bool withFallback : {true, false}) {
    LightmapSettings::Reset();
    const Ref<Object> s0 = Texture("s0"), s1 = Texture("s1"), t0 = Texture("t0");
    const Ref<Object> fallback = Texture("fallback");
    Ref<LightmapSet> first = MakeSet({s0, s1});
    if (withFallback) first->fallbackLightmap = fallback;
    first->gameObject()->SetActive(true);  // comes alive: applies
    EXPECT_EQ(first->firstSlot, 0);
    EXPECT_EQ(Colours(), (std::vector<Object*>{s0.get(), s1.get()}));
    // The counter is compared relative to this point, so requests from the earlier pass of the
    // loop do not matter.
    const int unloads = engine::Resources::UnloadUnusedRequests();
    // Destroying the content is enough: the set releases its slots on the way out and requests one
    // unload of unused assets.
    Object::DestroyImmediate(first->gameObject());
    EXPECT_EQ(engine::Resources::UnloadUnusedRequests(), unloads + 1);
    EXPECT_EQ(Colours(), (std::vector<Object*>{withFallback ? fallback.get() : nullptr, nullptr}));
    EXPECT_FALSE(LightmapSettings::lightmaps()[0].shadowMask);

    Ref<LightmapSet> later = MakeSet({t0});
    later->Apply();
    EXPECT_EQ(later->firstSlot, withFallback ? 1 : 0) << withFallback;
  }
}

TEST_F(LightmapSetTest, ASecondApplyAppendsColourlessSlotsThatLaterAppliesReuse) {
  const Ref<Object> s0 = Texture("s0"), s1 = Texture("s1"), t0 = Texture("t0");
  Ref<LightmapSet> set = MakeSet({s0, s1});
  set->Apply();
  // The first Apply gave the texture references to the global list, so this one has only empty
  // entries left. It still appends two slots and moves firstSlot from 0 to 2.
  set->Apply();
  EXPECT_EQ(set->firstSlot, 2);
  EXPECT_EQ(Colours(), (std::vector<Object*>{s0.get(), s1.get(), nullptr, nullptr}));
  Ref<LightmapSet> other = MakeSet({t0});
  // The colourless slots 2 and 3 count as a free tail, so they are dropped and t0 takes slot 2,
  // leaving a list of three.
  other->Apply();
  EXPECT_EQ(other->firstSlot, 2);
  EXPECT_EQ(Colours(), (std::vector<Object*>{s0.get(), s1.get(), t0.get()}));

  // The first set's second placement (slots 2 and 3) is released past the shortened list:
  // slot 2 is emptied, slot 3 no longer exists and is skipped.
  set->Release();
  EXPECT_EQ(Colours(), (std::vector<Object*>{s0.get(), s1.get(), nullptr}));
}

// Bake records overwrite the light's baking output except for the probe occlusion index, which
// keeps its 3. The mask channel changes from 0 to 1, which shows that the record was really
// written.
TEST_F(LightmapSetTest, LightsGetTheirRecordsButKeepTheirProbeOcclusionIndex) {
  Ref<engine::Light> light = GameObject::Create("Sun")->AddComponent<engine::Light>();
  light->bakingOutput.probeOcclusionLightIndex = 3;
  light->bakingOutput.occlusionMaskChannel = 0;
  Ref<engine::Light> gone = GameObject::Create("Gone")->AddComponent<engine::Light>();
  Ref<LightmapSet> set = MakeSet({});
  set->SetLights({{gone, true, 1, 2, 1}, {light, true, 2, 1, 2}});
  // The light is destroyed after its record was stored, so Apply meets a dead reference first. It
  // has to skip that record and still reach the one behind it.
  Object::DestroyImmediate(gone->gameObject());
  set->Apply();
  EXPECT_EQ(light->bakingOutput.probeOcclusionLightIndex, 3);
  EXPECT_EQ(light->bakingOutput.occlusionMaskChannel, 1);
  EXPECT_EQ(light->bakingOutput.lightmapBakeType, 2);
  EXPECT_EQ(light->bakingOutput.mixedLightingMode, 2);
  EXPECT_TRUE(light->bakingOutput.isBaked);
}

TEST_F(LightmapSetTest, TheProbeIsCapturedPerChannelAndApplied) {
  engine::SphericalHarmonicsL2 probe;
  // Each coefficient encodes its own place as channel x 10 + index, so swapped channels or shifted
  // indices would show: green 0 is 10 and blue 5 is 25.
  for (int ch = 0; ch < 3; ++ch)
    for (int c = 0; c < 9; ++c) probe(ch, c) = static_cast<float>(ch * 10 + c);
  Ref<LightmapSet> set = MakeSet({});
  set->CaptureAmbientProbe(probe);
  EXPECT_FLOAT_EQ(set->ambientRed[8], 8);
  EXPECT_FLOAT_EQ(set->ambientGreen[0], 10);
  EXPECT_FLOAT_EQ(set->ambientBlue[5], 25);
  // The set's object is inactive and Apply was not called, so the capture itself must have handed
  // the probe to the render settings.
  EXPECT_EQ(engine::RenderSettings::ambientProbe(), probe);
}

// Usage is read from the mesh records' indices alone; their renderers are empty here. Lightmap 1
// has no user and is dropped, so index 2 becomes 1 and index 0 stays. The values 65535, -1 and 40
// name no lightmap of the set: they neither keep one alive nor get renumbered.
TEST_F(LightmapSetTest, CompactionKeepsUsedLightmapsAndRenumbers) {
  const Ref<Object> l0 = Texture("L0"), l1 = Texture("L1"), l2 = Texture("L2");
  Ref<LightmapSet> set = MakeSet({l0, l1, l2});
  set->SetMeshes({{{}, {}, 2}, {{}, {}, 2}, {{}, {}, 65535}, {{}, {}, 0}, {{}, {}, -1}, {{}, {}, 40}});
  set->CompactLightmaps();
  ASSERT_EQ(set->lightmaps->size(), 2u);
  EXPECT_EQ((*set->lightmaps)[0].lightmap, l0);
  EXPECT_EQ((*set->lightmaps)[1].lightmap, l2);
  std::vector<int32_t> indices;
  for (const auto& m : *set->meshes) indices.push_back(m.lightmapIndex);
  EXPECT_EQ(indices, (std::vector<int32_t>{1, 1, 65535, 0, -1, 40}));  // outside the set: as it was
}

// Clearing reaches further than Release. It empties global slots the set never filled, resets the
// lights, renderers and terrain named in its records and then drops its three lists, while the
// captured probe values remain in the set.
TEST_F(LightmapSetTest, ClearingRemovesBakedLightingEverywhere) {
  const Ref<Object> a = Texture("A");
  LightmapSettings::SetLightmaps({{a, Texture("mask")}});
  Ref<engine::Light> light = GameObject::Create("Sun")->AddComponent<engine::Light>();
  light->bakingOutput = {2, 1, 2, 1, true};
  Ref<engine::MeshRenderer> renderer = GameObject::Create("Wall")->AddComponent<engine::MeshRenderer>();
  renderer->lightmapIndex = 0;
  renderer->lightmapScaleOffset = {0.5f, 0.5f, 0.25f, 0};
  Ref<engine::Terrain> terrain = GameObject::Create("Ground")->AddComponent<engine::Terrain>();
  terrain->lightmapIndex = 1;
  Ref<LightmapSet> set = MakeSet({Texture("s")});
  set->ambientRed[0] = 1;
  set->SetLights({{light, true, 2, 1, 1}});
  set->SetMeshes({{{}, renderer, 0}, {terrain, {}, 1}});
  set->ClearAll();
  // The list keeps its length and the slot is emptied in place, so indices held elsewhere do not
  // shift.
  ASSERT_EQ(LightmapSettings::lightmaps().size(), 1u);
  EXPECT_FALSE(LightmapSettings::lightmaps()[0].lightmapColor);
  EXPECT_FALSE(LightmapSettings::lightmaps()[0].shadowMask);
  EXPECT_FALSE(light->bakingOutput.isBaked);
  EXPECT_EQ(light->bakingOutput.lightmapBakeType, 2);  // the rest of the output stays
  EXPECT_EQ(renderer->lightmapIndex, 65535);
  // Scale 1 and offset 0 form the neutral mapping, replacing the atlas region of 0.5 by 0.5 that
  // the wall had.
  EXPECT_EQ(renderer->lightmapScaleOffset, (engine::Vector4{1, 1, 0, 0}));
  EXPECT_EQ(terrain->lightmapIndex, 65535);
  EXPECT_FALSE(set->lightmaps || set->lights || set->meshes);
  EXPECT_FLOAT_EQ(set->ambientRed[0], 1);
}

// Read from a scene file: the records name their lights and renderers by path, resolved before the set
// wakes; a path that leads nowhere leaves its record empty and is logged, and a probe of the wrong length
// is refused with the field left as it was.
TEST_F(LightmapSetTest, ASceneFilesRecordsReachTheirLightsBeforeTheSetWakesAndBadValuesAreRefused) {
  // The component types are registered before the scene is instantiated, because the file refers
  // to them by name.
  LightmapSet::Register();
  engine::RegisterRenderComponents();
  const std::string scene = R"({"kind": "scene", "name": "lit", "objects": [
    {"name": "Content", "components": [{"type": "LightmapSet", "fields": {
      "ambientRed": [1, 2, 3, 4, 5, 6, 7, 8, 9], "ambientGreen": [1, 2],
      "lights": [{"light": "Lamp", "isBaked": true, "lightmapBakeType": 1}, {"light": "Nowhere"}],
      "meshes": [{"renderer": "Wall", "lightmapIndex": 3, "lightmapScaleOffset": [0.5, 0.5, 0, 0.5]}]}}],
     "children": [{"name": "Lamp", "components": [{"type": "Light"}]},
                  {"name": "Wall", "components": [{"type": "MeshFilter"}, {"type": "MeshRenderer"}]}]}]})";
  auto asset = engine::SerializedAsset::Parse(scene, "lit.scene");
  ASSERT_NE(asset, nullptr);
  // The capture starts after parsing, so the two errors counted below come from instantiating the
  // scene.
  kestrel::testing::LogCapture log;
  std::vector<Ref<GameObject>> roots = asset->Instantiate();
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(log.Count(engine::LogType::Error, "ambientGreen"), 1u) << log.Dump();
  EXPECT_EQ(log.Count(engine::LogType::Error, "no light at 'Nowhere'"), 1u) << log.Dump();
  Ref<LightmapSet> set = roots[0]->GetComponent<LightmapSet>();
  ASSERT_TRUE(set);
  // The last of the nine red values ends up at channel 0, coefficient 8. No test code called
  // Apply, so the waking set did it.
  EXPECT_FLOAT_EQ(engine::RenderSettings::ambientProbe()(0, 8), 9) << "applied on waking";
  // The file gives two green values where nine are needed. The array is refused as a whole, so
  // element 1 is still 0 and not the 2 from the file.
  EXPECT_FLOAT_EQ(set->ambientGreen[1], 0) << "left as it was";
  Ref<engine::Light> lamp = roots[0]->transform()->Find("Lamp")->gameObject()->GetComponent<engine::Light>();
  ASSERT_TRUE(lamp);
  EXPECT_TRUE(lamp->bakingOutput.isBaked) << "the record reached its light before the apply";
  EXPECT_EQ(lamp->bakingOutput.lightmapBakeType, 1);
  ASSERT_TRUE(set->lights);
  ASSERT_EQ(set->lights->size(), 2u);
  // The record with the unknown path is kept with an empty light rather than removed, so the count
  // stays at two and the positions match the file.
  EXPECT_FALSE(set->lights->back().light);
  ASSERT_TRUE(set->meshes);
  ASSERT_EQ(set->meshes->size(), 1u);
  EXPECT_TRUE(set->meshes->front().renderer);
  EXPECT_EQ(set->meshes->front().lightmapIndex, 3);
  EXPECT_EQ(set->meshes->front().lightmapScaleOffset, (engine::Vector4{0.5f, 0.5f, 0, 0.5f}));

  // A copy of the content bakes its own lamp.
  Ref<GameObject> copy = Object::Instantiate(roots[0]);
  ASSERT_TRUE(copy);
  Ref<LightmapSet> copied = copy->GetComponent<LightmapSet>();
  ASSERT_TRUE(copied && copied->lights && copied->meshes);
  Ref<engine::Light> copiedLamp = copy->transform()->Find("Lamp")->gameObject()->GetComponent<engine::Light>();
  EXPECT_EQ(copied->lights->front().light.get(), copiedLamp.get());
  EXPECT_NE(copiedLamp.get(), lamp.get());
  EXPECT_EQ(copied->meshes->front().renderer.get(),
            copy->transform()->Find("Wall")->gameObject()->GetComponent<engine::Renderer>().get());
  // The copy is a root object of its own, so destroying the scene's roots would not remove it.
  Object::Destroy(copy);
  for (auto& root : roots) Object::Destroy(root);
}

}  // namespace
}  // namespace kestrel::render
