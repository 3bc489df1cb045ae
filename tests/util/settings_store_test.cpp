/*
 * Runs the settings store against real files in a temporary folder, from first defaults through
 * saving, loading and repair. Tests edit the record in place through Record(), and Save writes it
 * out; a second store on the same folder then plays the next start of the program, knowing only
 * what is on disk. Load also writes when it had to build or repair the record, so many tests read
 * the file back as well as the memory. Captured log lines are counted to check that a problem is
 * reported once.
 */
#include "util/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "config/SampleTables.h"
#include "config/tables/interface_tables.gen.h"
#include "core/YamlUtil.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::util {
namespace {

class SettingsStoreTest : public ::testing::Test {
 protected:
  // Reads the file itself rather than the store's memory, so a change that was never written shows
  // up.
  std::string FileText() { return kestrel::testing::TempDir::Read(store.GetPath()); }
  // Must stay above the store: members are built in declaration order and the store's initializer
  // takes this folder's path.
  kestrel::testing::TempDir dir;
  SettingsStore store{dir.path()};
};

TEST_F(SettingsStoreTest, WithoutAFileTheDefaultsAreBuiltAndWrittenAtOnce) {
  EXPECT_EQ(store.GetPath(), (dir.path() / SettingsStore::kFolder / SettingsStore::kFileName).string());
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / SettingsStore::kFolder)) << "made on first call";
  // The argument becomes the frame rate of a fresh record. No Save follows, so the file checked
  // below can only come from Load.
  store.Load(50);
  const SettingsRecord& r = store.Record();
  EXPECT_EQ(r.version, SettingsRecord::kCurrentVersion);
  EXPECT_EQ(r.general.frameRate, 50);
  EXPECT_TRUE(r.general.controlOption);
  EXPECT_TRUE(r.general.stateOption);
  EXPECT_FALSE(r.general.autoAction);
  EXPECT_TRUE(r.reminder.kind1 && r.reminder.kind2);
  EXPECT_FALSE(r.audio.speakerOn || r.audio.micOn);
  ASSERT_TRUE(std::filesystem::exists(store.GetPath()));
  auto onDisk = YamlUtil::Deserialize<SettingsRecord>(FileText());
  ASSERT_TRUE(onDisk);
  // The literal pins the format number: raising kCurrentVersion makes this test fail until the
  // expectations for old files are looked at too.
  EXPECT_EQ(onDisk->version, 9);
}

TEST_F(SettingsStoreTest, ASavedRecordReadsBackAndIsNotRewritten) {
  store.Load();
  store.Record().general.choiceA = 2;
  store.Record().audio.volumes[3] = 0.25f;
  store.Record().sensitivity.groups[3].values[1] = 1.5f;
  store.Save();
  // Taken after the save and compared after the second store's load; an equal time shows that
  // loading a good file does not write it again.
  const auto written = std::filesystem::last_write_time(store.GetPath());

  SettingsStore again(dir.path());
  again.Load();
  EXPECT_EQ(again.Record().general.choiceA, 2);
  EXPECT_FLOAT_EQ(again.Record().audio.volumes[3], 0.25f);
  EXPECT_FLOAT_EQ(again.Record().sensitivity.groups[3].values[1], 1.5f);
  EXPECT_EQ(std::filesystem::last_write_time(again.GetPath()), written);
}

TEST_F(SettingsStoreTest, ARecordSavedBeforeAnyLoadIsWrittenInTheCurrentFormatAndKept) {
  store.Record().general.choiceB = 3;  // never loaded: the record is still the constructor's
  // Load drops a record of another version, as the next test shows with 8, so Save has to leave
  // the current version in the file or choiceB would come back as a default.
  store.Save();
  EXPECT_EQ(store.Record().version, SettingsRecord::kCurrentVersion);
  SettingsStore again(dir.path());
  again.Load();
  EXPECT_EQ(again.Record().general.choiceB, 3) << "not replaced by defaults";
}

TEST_F(SettingsStoreTest, OldVersionsAndForeignOrDamagedFilesGiveFreshDefaults) {
  kestrel::testing::LogCapture log;
  SettingsRecord old;
  old.version = 8;
  old.general.choiceA = 3;
  // Four ways to be unusable: a well-formed record of version 8, a list where a mapping belongs,
  // an unclosed bracket, and a version above the current one. The literals are wrapped because a
  // braced list in a range-for needs a single element type.
  for (const std::string& text : {YamlUtil::Serialize(old), std::string("[1, 2, 3]"), std::string("version: [9"),
                                  std::string("version: 12\ngeneral: {frameRate: x}")}) {
    // Write takes a path inside the temporary folder, while GetPath gives the full one.
    dir.Write(std::filesystem::relative(store.GetPath(), dir.path()).string(), text);
    // A new store for each text, so that nothing loaded in an earlier round can hide a failure.
    SettingsStore s(dir.path());
    s.Load(30);
    EXPECT_EQ(s.Record().version, 9) << text;
    EXPECT_EQ(s.Record().general.choiceA, 0) << text;
    EXPECT_EQ(s.Record().general.frameRate, 30) << text;
    auto onDisk = YamlUtil::Deserialize<SettingsRecord>(FileText());
    ASSERT_TRUE(onDisk) << text;
    EXPECT_EQ(onDisk->version, 9) << "replaced on disk: " << text;
  }
}

TEST_F(SettingsStoreTest, ABadValueKeepsItsDefaultTheOtherSettingsStayAndTheDamagedFileIsKept) {
  // Supplies the rows behind the slider defaults expected below; without tables those lists would
  // stay at zero.
  config::testing::ScopedSampleTables tables;
  const std::string file = std::filesystem::relative(store.GetPath(), dir.path()).string();
  // One fault per section: a word for a number, an x inside a list, a word for a switch, and a
  // number where reminder needs a mapping. Good values stand beside them to show that a refusal
  // does not spread to its neighbours.
  const std::string damaged =
      "version: 9\n"
      "general: {controlLayout: 1, frameRate: fast, choiceA: 2}\n"
      "sensitivity: {group1: {mode: 1, values: [1, 2, x, 4, 5, 6]}, group2: {mode: 2}}\n"
      "audio: {volumes: [10, 20, 30, 40, 50, 60], speakerOn: maybe, micOn: true}\n"
      "reminder: 7\n";
  dir.Write(file, damaged);
  kestrel::testing::LogCapture log;
  store.Load(45);
  const SettingsRecord& r = store.Record();
  EXPECT_EQ(r.general.controlLayout, 1);
  EXPECT_EQ(r.general.choiceA, 2);
  EXPECT_EQ(r.general.frameRate, 45) << "refused: the fresh record's value";
  EXPECT_EQ(r.sensitivity.groups[0].mode, 1);
  // The x sits at index 2, which the log names as values[2]. The valid 1, 2, 4, 5 and 6 go with
  // it, while the mode of the same group is kept.
  EXPECT_EQ(r.sensitivity.groups[0].values, (std::vector<float>{150, 120, 100, 80, 90, 90}))
      << "a list with a bad element is refused whole and takes the table defaults";
  EXPECT_EQ(r.sensitivity.groups[1].mode, 2);
  EXPECT_EQ(r.audio.volumes, (std::vector<float>{10, 20, 30, 40, 50, 60}));
  EXPECT_FALSE(r.audio.speakerOn);
  EXPECT_TRUE(r.audio.micOn);
  EXPECT_TRUE(r.reminder.kind1 && r.reminder.kind2);
  for (const char* key : {"general.frameRate", "sensitivity.group1.values[2]", "audio.speakerOn", "reminder:"}) {
    EXPECT_EQ(log.Count(engine::LogType::Error, key), 1u) << key << "\n" << log.Dump();
  }
  // The copy must match the damaged text exactly, since the main file has been overwritten with
  // the repaired settings.
  EXPECT_EQ(kestrel::testing::TempDir::Read(store.GetPath() + ".corrupt"), damaged);
  auto onDisk = YamlUtil::Deserialize<SettingsRecord>(FileText());
  ASSERT_TRUE(onDisk) << "the repaired settings are written";
  EXPECT_EQ(onDisk->general.choiceA, 2);
  EXPECT_EQ(onDisk->general.frameRate, 45);

  // The next damaged file is kept beside the first; a good file keeps no copy.
  dir.Write(file, "version: [9");
  SettingsStore again(dir.path());
  again.Load();
  EXPECT_EQ(kestrel::testing::TempDir::Read(store.GetPath() + ".corrupt.2"), "version: [9");
  EXPECT_EQ(kestrel::testing::TempDir::Read(store.GetPath() + ".corrupt"), damaged);
  // The load before this one replaced the unclosed text with defaults, so this store finds a good
  // file and makes no third copy.
  SettingsStore third(dir.path());
  third.Load();
  EXPECT_FALSE(std::filesystem::exists(store.GetPath() + ".corrupt.3"));
}

TEST_F(SettingsStoreTest, ListsOfOtherLengthsAreCutOrPaddedOnLoad) {
  dir.Write(std::filesystem::relative(store.GetPath(), dir.path()).string(),
            "version: 9\nsensitivity: {group1: {values: [1, 2]}, group3: {values: [1, 2, 3, 4]}}\naudio: {volumes: []}\n");
  kestrel::testing::LogCapture log;
  store.Load();
  const SettingsRecord& r = store.Record();
  // Group 1 holds six values, so two are padded with four zeros; group 3 holds two, so its last
  // two are cut; the empty volume list becomes six zeros.
  EXPECT_EQ(r.sensitivity.groups[0].values, (std::vector<float>{1, 2, 0, 0, 0, 0}));
  EXPECT_EQ(r.sensitivity.groups[2].values, (std::vector<float>{1, 2}));
  EXPECT_EQ(r.audio.volumes, std::vector<float>(6, 0.0f));
  // Three lists had the wrong length, yet they share one error line.
  EXPECT_EQ(log.Count(engine::LogType::Error, "other lengths"), 1u) << log.Dump();
}

TEST_F(SettingsStoreTest, FreshDefaultsTakeTheSliderAndVolumeRowsInOrder) {
  config::testing::ScopedSampleTables tables;
  store.Load();
  const SensitivitySettings& s = store.Record().sensitivity;
  EXPECT_EQ(s.groups[0].values, (std::vector<float>{150, 120, 100, 80, 90, 90}));  // 2200-2203, 2212, 2213
  EXPECT_EQ(s.groups[1].values, (std::vector<float>{150, 120, 100, 80, 70, 70}));  // 2204-2207, 2214, 2215
  EXPECT_EQ(s.groups[2].values, (std::vector<float>{60, 60}));
  EXPECT_EQ(s.groups[3].values, (std::vector<float>{200, 180}));
  EXPECT_EQ(store.Record().audio.volumes, (std::vector<float>{80, 80, 60, 60, 50, 100}));

  // A missing row gives the middle of its slider's range (0 to 100), as the
  // panel's reset does, with one error line; the others still fill.
  auto& rows = config::ConfigTables::GetConfigTable79()->Rows();
  // Erases the third row of the table itself. The fourth row now sits at index 2, but the volumes
  // still end in 60, 50, 100, so rows are found by their key and not by position.
  rows.erase(rows.begin() + 2);
  AudioSettings audio;
  kestrel::testing::LogCapture log;
  SettingsStore::LoadDefaultVoiceValues(audio);
  EXPECT_EQ(audio.volumes, (std::vector<float>{80, 80, 50, 60, 50, 100}));
  EXPECT_EQ(log.Count(engine::LogType::Error, "row 3"), 1u) << log.Dump();
  EXPECT_EQ(log.Errors(), 1u);

  config::ConfigTables::Clear();  // no tables: one line each, every default stays
  SensitivitySettings untouched;
  SettingsStore::LoadDefaultValues(untouched);
  EXPECT_EQ(untouched.groups[0].values, std::vector<float>(6));
  // The capture already held the error for row 3; the call without tables adds exactly one more.
  EXPECT_EQ(log.Errors(), 2u) << log.Dump();
}

TEST_F(SettingsStoreTest, AFailedSaveKeepsTheOldFileAndIsLogged) {
  store.Load();
  store.Record().general.choiceA = 1;
  // A good file with choiceA 1 has to exist first, or there would be nothing for the failed save
  // to preserve.
  ASSERT_TRUE(store.Save());
  const std::string before = FileText();
  // The temporary file cannot be made: the save stops before replacing the file.
  std::filesystem::create_directories(store.GetPath() + ".tmp");
  store.Record().general.choiceA = 2;
  kestrel::testing::LogCapture log;
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(log.Count(engine::LogType::Error, "not saved"), 1u) << log.Dump();
  EXPECT_EQ(FileText(), before);
  // Memory holds 2 after the failed save, but a fresh store reads 1 from the untouched file.
  SettingsStore again(dir.path());
  again.Load();
  EXPECT_EQ(again.Record().general.choiceA, 1);

  // A missing file gives null here; building defaults in its place is left to Load.
  EXPECT_EQ(SettingsRecord::LoadFrom((dir.path() / "missing").string()), nullptr);
}

TEST_F(SettingsStoreTest, VoiceSwitchesSaveOnChangeAndAlwaysAnnounce) {
  store.Load();
  VoiceSettings& voice = store.Record().GetVoiceSettings();
  // The same object each time, so a listener added through one call is still there on the next.
  EXPECT_EQ(&voice, &store.Record().GetVoiceSettings());
  std::vector<std::pair<std::string, bool>> seen;
  const int token = voice.AddChangedListener([&](const std::string& key, bool on) { seen.emplace_back(key, on); });

  // With the file gone, its presence after a switch tells whether that switch saved.
  std::filesystem::remove(store.GetPath());
  voice.SetMicOn(false);  // already off: announced, not written
  EXPECT_FALSE(std::filesystem::exists(store.GetPath()));
  voice.SetSpeakerOn(true);
  ASSERT_TRUE(std::filesystem::exists(store.GetPath()));
  EXPECT_TRUE(voice.IsSpeakerOn());
  EXPECT_FALSE(voice.IsMicOn());
  voice.NotifyAll();
  // The first two come from the setters, in call order; the last two from NotifyAll, which tells
  // the speaker before the microphone.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{VoiceSettings::kMicKey, false},
                                                             {VoiceSettings::kSpeakerKey, true},
                                                             {VoiceSettings::kSpeakerKey, true},
                                                             {VoiceSettings::kMicKey, false}}));
  EXPECT_TRUE(voice.RemoveChangedListener(token));
  // Nobody is listening any more, but the change is still saved, as the file shows below.
  voice.SetMicOn(true);
  EXPECT_EQ(seen.size(), 4u);

  // Only the six persisted members are written.
  auto onDisk = YamlUtil::Deserialize<SettingsRecord>(FileText());
  ASSERT_TRUE(onDisk);
  EXPECT_TRUE(onDisk->audio.micOn && onDisk->audio.speakerOn);
  EXPECT_EQ(FileText().find("voice"), std::string::npos);
}

TEST_F(SettingsStoreTest, TheTextDumpListsTheLayoutAndTheTwentySensitivityMembers) {
  SettingsRecord r;
  r.general.controlLayout = 1;
  r.sensitivity.groups[3].mode = 2;
  r.sensitivity.groups[3].values = {1.5f, 200};
  const std::string text = r.ToString();
  EXPECT_NE(text.find("Control layout: 1\n\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Gyro mode: 2\nGyro value 1: 1.5\nGyro value 2: 200\n"), std::string::npos) << text;
  // The 20 are one line per mode and value: 1 + 6 for each of the first two groups and 1 + 2 for
  // each of the last two, so 7 + 7 + 3 + 3.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5 + 20) << text;
}

}  // namespace
}  // namespace kestrel::util
