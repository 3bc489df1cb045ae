/*
 * Checks the battle settings from asset text to the values the game asks for: what a load reads,
 * derives and refuses, and what the lookups answer. The fixture points engine::Resources at a
 * temporary folder, where WriteAsset puts the file that BattleSettings::GetInstance or
 * Resources::Load then reads. Loaded resources and the override cache are shared state that
 * outlives a test, so the fixture's destructor resets both. A test has to write its asset before
 * the first GetInstance call, because a loaded asset, and a failed lookup too, is kept until
 * UnloadAll.
 */
#include "settings/BattleSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "SettingsPerturb.h"
#include "core/Log.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "settings/AssetFields.h"
#include "settings/RowOverrideCache.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::settings {
namespace {

class BattleSettingsTest : public ::testing::Test {
 protected:
  // The old root is read in the initializer list, before the body switches to the temporary
  // folder, so the destructor can put it back.
  BattleSettingsTest() : previousRoot_(engine::Resources::Root()) { engine::Resources::SetRoot(dir_.path()); }
  ~BattleSettingsTest() override {
    // Unloading keeps settings read from this test's folder from being served to the next one.
    // dir_ still exists here, as members are destroyed after this body.
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(previousRoot_);
    RowOverrideCache::RestoreAll();
  }
  void WriteAsset(const std::string& text) { dir_.Write("settings/BattleSettings.asset", text); }
  // Settings are compared as their written text, so one string comparison covers the whole record
  // and a failure prints both sides.
  static std::string Text(const BattleSettings& s) { return WriteAssetText(s, BattleSettings::kTypeName, "Battle"); }

  engine::Player player_;
  kestrel::testing::TempDir dir_;
  std::filesystem::path previousRoot_;
};

TEST_F(BattleSettingsTest, PoseHeightsByMotionState) {
  BattleSettings s;
  s.StandHeight = 1.5f;
  s.CrouchHeight = 1.1f;
  s.ProneHeight = 0.4f;
  s.AltPoseHeight = 1.3f;
  s.RopeSettings.PoseHeight = 0.9f;
  // The five heights set above all differ, so a state that falls into the wrong group fails. State
  // 42 must give the prone 0.4, for example, while its neighbour 41 gives the 1.3 of
  // AltPoseHeight. States 31 and 39 give the standing height although 30 gives the rope height.
  const std::pair<uint32_t, float> cases[] = {{1, 1.5f},  {49, 1.5f}, {3, 1.1f},  {32, 1.1f}, {48, 0.4f}, {4, 0.4f},
                                              {42, 0.4f}, {41, 1.3f}, {37, 1.3f}, {20, 0.9f}, {9, 0.9f},  {30, 0.9f},
                                              {31, 1.5f}, {39, 1.5f}};
  kestrel::testing::LogCapture log;
  for (auto [state, height] : cases) EXPECT_FLOAT_EQ(s.GetTuningValue(state), height) << state;
  EXPECT_EQ(log.Errors(), 0u);
  // A state outside the known ones gives 0 and one logged error per call, hence the count of three
  // below. The last case is the largest uint32_t, which is what -1 turns into when converted.
  EXPECT_EQ(s.GetTuningValue(0), 0);
  EXPECT_EQ(s.GetTuningValue(50), 0);
  EXPECT_EQ(s.GetTuningValue(0xFFFFFFFFu), 0);
  EXPECT_EQ(log.Count(engine::LogType::Error, "motion state"), 3u) << log.Dump();
}

TEST_F(BattleSettingsTest, LoadingCentresTheCrosshairForTheDesignHeightAndMakesTheCameraPoses) {
  // The resolution must be set before GetInstance, since the load derives the crosshair rectangle
  // from the screen size at that moment.
  engine::Screen::SetResolution(2436, 1125);
  WriteAsset(R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {
    "CrosshairFrame": {"Width": 300, "Height": 300},
    "CameraPoses": {"Inputs": [{"Position": [1, 2, 3], "Angles": [0, 90, 0]}, {}, {}, {}, {"Angles": [30, 0, 0]}]}}})");
  const BattleSettings& s = BattleSettings::GetInstance();
  const engine::Rect& r = s.CrosshairFrame.Rect;
  // The frame's size is in units of a screen 1080 high, and the rectangle is in fractions of the
  // screen. A 2436 by 1125 screen scales to 2436 * 1080 / 1125 = 2338.56 units wide, so 300 units
  // are about 0.128 of the width and 300 / 1080, about 0.278, of the height.
  const float width = 300.0f / (2436.0f * 1080.0f / 1125.0f);
  EXPECT_FLOAT_EQ(r.width, width);
  EXPECT_FLOAT_EQ(r.height, 300.0f / 1080.0f);
  EXPECT_FLOAT_EQ(r.x, 0.5f - width / 2);
  // Half the height is taken off the middle: 300 / 2160 is half of 300 / 1080, which puts y at
  // about 0.361.
  EXPECT_FLOAT_EQ(r.y, 0.5f - 300.0f / 2160.0f);
  EXPECT_EQ(s.CameraPoses.Poses[0].Position, engine::Vector3(1, 2, 3));
  EXPECT_EQ(s.CameraPoses.Poses[0].Rotation, engine::Quaternion::Euler(0, 90, 0));
  // A pose keeps the index of its input, so the fifth entry lands in Poses[4]. An empty entry,
  // such as the third, gives the identity rotation.
  EXPECT_EQ(s.CameraPoses.Poses[4].Rotation, engine::Quaternion::Euler(30, 0, 0));
  EXPECT_EQ(s.CameraPoses.Poses[2].Rotation, engine::Quaternion::identity());
}

TEST_F(BattleSettingsTest, AnAssetFileRoundTripsEveryField) {
  // This test loads through Resources directly and not through GetInstance, so it registers the
  // type itself first.
  BattleSettings::Register();
  BattleSettings changed;
  testing::Perturb perturb;
  changed.Fields(perturb);
  // The number of fields that Fields visits at the top level, where a whole group counts as one.
  // Adding or removing a top-level field means changing this number.
  EXPECT_EQ(perturb.topLevel, 146);
  WriteAsset(Text(changed));
  engine::Ref<BattleSettings> loaded = engine::Resources::Load<BattleSettings>(BattleSettings::kResourcePath);
  ASSERT_TRUE(loaded);
  changed.OnLoaded();  // loading derives as well
  EXPECT_EQ(Text(*loaded), Text(changed));
  // These two are compared directly as well, because a field that the writer left out would be
  // absent from both texts and the texts would still match.
  EXPECT_EQ(loaded->AssetPathB, changed.AssetPathB);
  EXPECT_EQ(loaded->InterfaceSettings.DeathReplayRewind, changed.InterfaceSettings.DeathReplayRewind);

  // The defaults too, among them an infinite limit.
  BattleSettings defaults;
  EXPECT_TRUE(std::isinf(defaults.WorldGroupB.Limit));
  // The changed record is still loaded. Without this, the next Load could hand it out again
  // instead of reading the new text.
  engine::Resources::UnloadAll();
  WriteAsset(Text(defaults));
  loaded = engine::Resources::Load<BattleSettings>(BattleSettings::kResourcePath);
  ASSERT_TRUE(loaded);
  defaults.OnLoaded();
  EXPECT_EQ(Text(*loaded), Text(defaults));
  // Matching texts do not prove that the value read back is an infinity, so it is checked on the
  // object itself.
  EXPECT_EQ(loaded->WorldGroupB.Limit, std::numeric_limits<float>::infinity());
}

// Pins a sample of the built-in defaults. A default that changes also changes what is read from an
// asset that leaves the field out, so a failure here can reach existing files.
TEST_F(BattleSettingsTest, DefaultsAsDesignersFindThem) {
  const BattleSettings s;
  EXPECT_FLOAT_EQ(s.StandHeight, 1.45f);
  EXPECT_FLOAT_EQ(s.ProneHeight, 0.45f);
  EXPECT_FLOAT_EQ(s.DefaultFieldOfView, 60.738f);
  EXPECT_EQ(s.SpareCount, 3);
  EXPECT_FALSE(s.AudioEnabled);
  EXPECT_FLOAT_EQ(s.WeaponGroupC.V[2], 15.0f);
  EXPECT_EQ(s.HintTextIds.JammerNotMetal, 10504);
  EXPECT_EQ(s.HintTextIds.LayoutReset, 201);
  EXPECT_EQ(s.InterfaceSettings.RunLowRadius, 600);
  EXPECT_EQ(s.InterfaceSettings.DeathReplayRewind, 12u);
  EXPECT_FLOAT_EQ(s.RopeSettings.RailingToRope[2], 1.2667f);
  EXPECT_FLOAT_EQ(s.RopeSettings.TargetPitches[3], 0);
  EXPECT_EQ(s.InterfaceSettings.SlotColors.currentBackground, engine::Color(1, 0.9215686f, 0.015686275f, 1));
  EXPECT_FALSE(s.AssetPathA.empty());
  // Compared with the table entry and not with a number, so tuning the speed does not break the
  // check; what is fixed is that state 35 uses the third entry.
  EXPECT_FLOAT_EQ(s.MoveSpeedSettings.MaxSpeedFor(35), s.MoveSpeedSettings.Speeds[2]);
}

// The asset mixes three cases: a group given in part, a group with a value of the wrong type, and
// a plain field after it.
TEST_F(BattleSettingsTest, MissingValuesKeepTheirDefaultsAndAMisshapenGroupIsRefusedWhole) {
  WriteAsset(R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {
    "InterfaceSettings": {"SlotColors": {"CurrentBackground": [0, 0.5, 1, 1], "UnavailableAlpha": 0.25}},
    "MeleeSettings": {"KnifeAttackTime": 1, "ValueI": "many"}, "StandHeight": 1.6}})");
  kestrel::testing::LogCapture log;
  const BattleSettings& s = BattleSettings::GetInstance();
  const HudSlotColors defaults;
  // The two colours values given are taken, while currentForeground, absent from the same group,
  // keeps its default.
  EXPECT_EQ(s.InterfaceSettings.SlotColors.currentBackground, engine::Color(0, 0.5f, 1, 1));
  EXPECT_FLOAT_EQ(s.InterfaceSettings.SlotColors.unavailableAlpha, 0.25f);
  EXPECT_EQ(s.InterfaceSettings.SlotColors.currentForeground, defaults.currentForeground);
  // The file gives a valid KnifeAttackTime of 1, but "many" does not fit ValueI, so none of the
  // group is taken and 0.566 stays. StandHeight, which follows the refused group, is still read.
  EXPECT_FLOAT_EQ(s.MeleeSettings.KnifeAttackTime, 0.566f) << "the group is refused whole";
  EXPECT_FLOAT_EQ(s.StandHeight, 1.6f);
  EXPECT_EQ(log.Count(engine::LogType::Error, "MeleeSettings"), 1u) << log.Dump();
}

#ifdef KESTREL_DATA_DIR
// Writes a single group as asset text. Both sides of a comparison use the same fixed name, so
// equal groups give equal strings and the group types need no comparison operator.
template <class T>
std::string GroupText(const T& group) {
  AssetWriter w;
  asset_fields::Write(w, "Group", group);
  return w.FileText("Group", "Group");
}

// The sample file spells out groups at their default values, as a full settings file does: it must read
// whole (a group that does not fit is refused with an error) and leave those groups as the defaults.
TEST_F(BattleSettingsTest, TheSampleFileReadsWholeAndItsSpelledOutGroupsKeepTheDefaults) {
  std::ifstream in(std::filesystem::path(KESTREL_DATA_DIR) / "Resources/settings/BattleSettings.asset");
  ASSERT_TRUE(in);
  // The sample is copied into the temporary root, so it is read by the same resource path as the
  // small assets of the other tests.
  WriteAsset(std::string(std::istreambuf_iterator<char>(in), {}));
  // The capture has to start before GetInstance, as that call does the load whose errors are
  // counted.
  kestrel::testing::LogCapture log;
  const BattleSettings& s = BattleSettings::GetInstance();
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  const BattleSettings d;
  const auto& core = s.CharacterCore;
  const auto& ui = s.InterfaceSettings;
  EXPECT_EQ(GroupText(core.Down), GroupText(d.CharacterCore.Down));
  EXPECT_EQ(GroupText(core.Hold), GroupText(d.CharacterCore.Hold));
  EXPECT_EQ(GroupText(core.Leap), GroupText(d.CharacterCore.Leap));
  EXPECT_EQ(GroupText(core.Turn), GroupText(d.CharacterCore.Turn));
  EXPECT_EQ(GroupText(core.RemoteAgent), GroupText(d.CharacterCore.RemoteAgent));
  EXPECT_EQ(GroupText(core.RemoteItems), GroupText(d.CharacterCore.RemoteItems));
  EXPECT_EQ(GroupText(ui.LockOnLayout), GroupText(d.InterfaceSettings.LockOnLayout));
  EXPECT_EQ(GroupText(ui.ObjectMarkerAlphas), GroupText(d.InterfaceSettings.ObjectMarkerAlphas));
  EXPECT_EQ(GroupText(ui.TeammateDeathMarker), GroupText(d.InterfaceSettings.TeammateDeathMarker));
  EXPECT_EQ(GroupText(ui.SlotColors), GroupText(d.InterfaceSettings.SlotColors));
  EXPECT_EQ(GroupText(ui.SecondSlotColors), GroupText(d.InterfaceSettings.SecondSlotColors));
  // Pointers to members let one loop pick the same throw group out of the loaded settings and out
  // of the defaults.
  for (auto throwOf : {&BattleSettings::RopeGroup::GroundThrow, &BattleSettings::RopeGroup::RoofThrow,
                       &BattleSettings::RopeGroup::IndoorThrow, &BattleSettings::RopeGroup::RailingThrow}) {
    EXPECT_EQ(GroupText(s.RopeSettings.*throwOf), GroupText(d.RopeSettings.*throwOf));
  }
}
#endif

TEST_F(BattleSettingsTest, WithoutTheAssetTheDefaultsServeUntilTheResourcesChangeAndAnUnloadedAssetLoadsAgain) {
  kestrel::testing::LogCapture log;
  EXPECT_FLOAT_EQ(BattleSettings::GetInstance().StandHeight, 1.45f);
  EXPECT_FLOAT_EQ(BattleSettings::GetInstance().StandHeight, 1.45f);
  // The two reads above share one warning, as the second does not look for the asset again. The
  // warning is logged only when Log::kVerbose is set, so the expected count follows that constant.
  EXPECT_EQ(log.Count(engine::LogType::Warning, "BattleSettings"), Log::kVerbose ? 1u : 0u) << "logged once";

  WriteAsset(R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {"StandHeight": 1.7}})");
  EXPECT_FLOAT_EQ(BattleSettings::GetInstance().StandHeight, 1.45f) << "the miss is kept until the resources change";
  // Unloading also forgets the failed lookup, so the next read finds the file written above and
  // the height goes from 1.45 to 1.7.
  engine::Resources::UnloadAll();
  EXPECT_FLOAT_EQ(BattleSettings::GetInstance().StandHeight, 1.7f);
  // The file changes on disk while the old settings are loaded. They stay at 1.7 until the next
  // unload, after which 1.2 is read.
  WriteAsset(R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {"StandHeight": 1.2}})");
  EXPECT_FLOAT_EQ(BattleSettings::GetInstance().StandHeight, 1.7f) << "kept while loaded";
  engine::Resources::UnloadAll();
  EXPECT_FLOAT_EQ(BattleSettings::GetInstance().StandHeight, 1.2f);
}

TEST_F(BattleSettingsTest, TheTextPulseCurveComesFromItsKeysAndWraps) {
  const engine::AnimationCurve pulse = BattleSettings().TextPulse.Curve.ToCurve();
  EXPECT_FLOAT_EQ(pulse.Evaluate(0), 0);
  EXPECT_FLOAT_EQ(pulse.Evaluate(0.5f), 1);
  EXPECT_FLOAT_EQ(pulse.Evaluate(1), 0) << "0 to 1 and back each second";
  // The pulse is symmetric about its peak at 0.5, so points a quarter either side must match.
  EXPECT_FLOAT_EQ(pulse.Evaluate(0.75f), pulse.Evaluate(0.25f));

  WriteAsset(R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {
    "TextPulse": {"Curve": {"Keys": [[0, 0, 2, 2], [1, 2, 2, 2]], "PreWrap": "Loop", "PostWrap": "Sideways"}}}})");
  kestrel::testing::LogCapture log;
  const engine::AnimationCurve read = BattleSettings::GetInstance().TextPulse.Curve.ToCurve();
  EXPECT_FLOAT_EQ(read.Evaluate(0.5f), 1);
  EXPECT_FLOAT_EQ(read.Evaluate(-0.5f), 1) << "looped before the first key";
  EXPECT_FLOAT_EQ(read.Evaluate(3), 2) << "an unknown wrap clamps";
  // The unknown wrap name is reported once and does not cost the curve its keys, unlike a value of
  // the wrong type, which has its group refused.
  EXPECT_EQ(log.Count(engine::LogType::Error, "Sideways"), 1u) << log.Dump();
}

TEST_F(BattleSettingsTest, OverridableValuesAskTheServerSlotsFirst) {
  const BattleSettings s;
  RowOverrideCache& cache = RowOverrideCache::GetInstance();
  // With no slot set, the getters give the record's own values.
  EXPECT_FLOAT_EQ(s.DragSensitivitySettings.GetHorizontalP(), 1200);
  EXPECT_EQ(s.InterfaceSettings.GetRunRadius(), 275);
  cache.SetFloat(kSlotDragHorizontalP, 1000);
  cache.SetFloat(kSlotSniperFactorV, 70);
  cache.SetFlag(kSlotAimAssistHead, false);
  cache.SetFloat(kSlotAimSightB, 4);
  cache.SetFloat(kSlotJoystickRadiusA, 2.0f);
  cache.SetFloat(kSlotJoystickRadiusB, 0.5f);
  // Slots count from the first one and values count from 1, so the slot at first + 1 is value 2.
  // It is set as an int and read back below as a float.
  cache.SetInt(kSlotDragPanFirst + 1, 2);
  cache.SetFloat(kSlotDragPanLater, 7);  // value 15: the plan's last parameter
  cache.SetInt(kSlotDragPanHistory, 5);
  EXPECT_FLOAT_EQ(s.DragSensitivitySettings.GetHorizontalP(), 1000);
  // Horizontal and vertical have separate slots, so overriding one leaves the other at its own
  // 540.
  EXPECT_FLOAT_EQ(s.DragSensitivitySettings.GetVerticalP(), 540);
  EXPECT_FLOAT_EQ(s.DragSensitivitySettings.GetSniperFactorV(), 70);
  EXPECT_FALSE(s.AimAssistSwitches.GetAssistHead());
  EXPECT_FLOAT_EQ(s.AimAssistParameters.GetSightB(), 4);
  EXPECT_FLOAT_EQ(s.AimAssistParameters.GetHipA(), 10);
  EXPECT_EQ(s.InterfaceSettings.GetSilentWalkRadius(), 100);
  EXPECT_EQ(s.InterfaceSettings.GetRunFlashLowRadius(), 420);
  // The joystick radius slots hold factors, not radii. The run radius becomes 275 * 0.5 = 137.5,
  // cut to the whole number 137, and the low one 600 * 0.5 = 300.
  EXPECT_EQ(s.InterfaceSettings.GetRunRadius(), 137);
  EXPECT_EQ(s.InterfaceSettings.GetRunLowRadius(), 300);
  EXPECT_EQ(s.DragPanSettings.GetMode(), 2);
  EXPECT_FLOAT_EQ(s.DragPanSettings.GetValue(2), 2);
  EXPECT_FLOAT_EQ(s.DragPanSettings.GetValue(15), 7);
  EXPECT_FLOAT_EQ(s.DragPanSettings.GetValue(14), 5000) << "the plan's tenth parameter, not overridden";
  EXPECT_FLOAT_EQ(s.DragPanSettings.GetValue(1), 20);
  EXPECT_EQ(s.DragPanSettings.GetHistoryCount(), 5);
  // The settings object is const and was not changed by the overrides. The getters ask the cache
  // on each call, so emptying it brings the record's values back at once.
  RowOverrideCache::RestoreAll();
  EXPECT_FLOAT_EQ(s.DragSensitivitySettings.GetHorizontalP(), 1200);
  EXPECT_EQ(s.InterfaceSettings.GetRunRadius(), 275);
}

TEST_F(BattleSettingsTest, GroupRotationsAndTheKeyedListAreMadeOnFirstRequest) {
  BattleSettings s;
  s.WorldGroupB.AnglesA = {0, 90, 0};
  const engine::Quaternion first = s.WorldGroupB.RotationA();
  EXPECT_EQ(first, engine::Quaternion::Euler(0, 90, 0));
  // The rotation is made from the angles once and then kept, so this change has no effect. Code
  // that sets angles must do so before the first request.
  s.WorldGroupB.AnglesA = {0, 10, 0};
  EXPECT_EQ(s.WorldGroupB.RotationA(), first) << "kept";
  s.DeviceGroupB.Angles = {45, 0, 0};
  EXPECT_EQ(s.DeviceGroupB.Rotation(), engine::Quaternion::Euler(45, 0, 0));

  // The null for an empty list is not kept: once records are added below, the next call builds the
  // map.
  EXPECT_EQ(s.WorldGroupD.ByKey(), nullptr) << "no records";
  s.WorldGroupD.Records.resize(3);
  s.WorldGroupD.Records[0].Key = 7;
  s.WorldGroupD.Records[1].Key = 9;
  s.WorldGroupD.Records[2].Key = 7;
  const auto* byKey = s.WorldGroupD.ByKey();
  ASSERT_NE(byKey, nullptr);
  EXPECT_EQ(byKey->size(), 2u);
  // Keys 7, 9 and 7 give two entries. The map points into Records, so growing that list after the
  // map is built could leave the pointers dangling.
  EXPECT_EQ(byKey->at(7), &s.WorldGroupD.Records[0]) << "a repeated key keeps the first";
  EXPECT_EQ(s.WorldGroupD.ByKey(), byKey);
}

}  // namespace
}  // namespace kestrel::settings
