#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "SdkFixture.h"
#include "core/Log.h"
#include "platform/Device.h"
#include "platform/KeyValueStore.h"
#include "platform/Permissions.h"
#include "platform/sdk/services/KeychainFiles.h"
#include "platform/sdk/services/Sysinfo.h"

namespace kestrel::platform::sdk::testing {
namespace {

using Stores = SdkTest;
using nlohmann::json;

TEST_F(Stores, RecordsRoundTripAsTextsAndASaveReplacesTheWholeRecord) {
  AttachScripts();
  for (const char* store : {"keychain", "userdefault"}) {
    std::string s = store;
    Run("_vantelsdk.save_to_" + s + "('k', {a = '1', b = 2, [3] = 'x', skip = {}, [true] = 'no'})");
    EXPECT_EQ(Run("local t = _vantelsdk.load_from_" + s + "('k') return t.a, t.b, t['3'], t.skip, math.type(t.b)"),
              (script::LuaArgs{"1", "2", "x", nullptr, nullptr}))
        << s;
    Run("_vantelsdk.save_to_" + s + "('k', {'p', 'q'})");
    EXPECT_EQ(Run("local t = _vantelsdk.load_from_" + s + "('k') return t['1'], t['2'], t.a"),
              (script::LuaArgs{"p", "q", nullptr}))
        << s;
    Run("_vantelsdk.delete_from_" + s + "('k')");
    EXPECT_EQ(Run("return _vantelsdk.load_from_" + s + "('k')")[0], script::LuaValue()) << s;
    EXPECT_EQ(Run("return _vantelsdk.load_from_" + s + "('never')")[0], script::LuaValue()) << s;
    EXPECT_THROW(Run("_vantelsdk.save_to_" + s + "('k', 'text')"), script::LuaError) << s;
  }
  // A single text (the native device id) is no record for the scripts.
  Keychain::Get().Save("single", StoredValue::Text("t"));
  EXPECT_EQ(Run("return _vantelsdk.load_from_keychain('single')")[0], script::LuaValue());
  // A locked keychain counts as no value.
  Run("_vantelsdk.save_to_keychain('k', {a = 'b'})");
  Keychain::StandIn()->SetFailing(true);
  EXPECT_EQ(Run("return _vantelsdk.load_from_keychain('k')")[0], script::LuaValue());
}

TEST_F(Stores, AFileBackedStoreKeepsValuesForTheNextRun) {
  auto file = data_.path() / "stores" / "keychain.json";
  {
    Keychain::Install(std::make_shared<KeyValueStoreStandIn>(file));
    vantelKeychain::vantelsdk_save("r", StoredValue::Record({{"a", "1"}}));
    vantelKeychain::vantelsdk_save("t", StoredValue::Text("v\n\"q\""));
  }
  Keychain::Install(std::make_shared<KeyValueStoreStandIn>(file));
  EXPECT_EQ(vantelKeychain::vantelsdk_load("r"), StoredValue::Record({{"a", "1"}}));
  EXPECT_EQ(vantelKeychain::vantelsdk_load("t"), StoredValue::Text("v\n\"q\""));
  // A damaged file is set aside and the store starts empty.
  const std::string first = "{\"version\":1,\"items\":{\"x\":{\"record\":{\"a\":3}}}}";
  data_.Write("stores/keychain.json", first);
  KeyValueStoreStandIn damaged(file);
  EXPECT_TRUE(damaged.Keys().empty());
  EXPECT_EQ(kestrel::testing::TempDir::Read(file.string() + ".corrupt"), first);
  // A second damaged version is kept beside the first, which stays as it was.
  data_.Write("stores/keychain.json", "not json");
  KeyValueStoreStandIn again(file);
  EXPECT_TRUE(again.Keys().empty());
  EXPECT_EQ(kestrel::testing::TempDir::Read(file.string() + ".corrupt.2"), "not json");
  EXPECT_EQ(kestrel::testing::TempDir::Read(file.string() + ".corrupt"), first);
}

TEST_F(Stores, WritefileReplacesAppendsCreatesAndRefusesPathsOutsideTheDocuments) {
  AttachScripts();
  Run("_vantelsdk.writefile('notes/a.txt', 'a longer text', 0)\n"
      "_vantelsdk.writefile('notes/a.txt', 'short', 0)\n"
      "_vantelsdk.writefile('deep/new/b.txt', 'x', 1)\n"
      "_vantelsdk.writefile('deep/new/b.txt', 'y', 1)");
  auto docs = std::filesystem::path(DocumentsFolder());
  EXPECT_EQ(kestrel::testing::TempDir::Read(docs / "notes/a.txt"), "short");
  EXPECT_EQ(kestrel::testing::TempDir::Read(docs / "deep/new/b.txt"), "xy");
  EXPECT_EQ(log_.Contains("writefile: " + (docs / "notes/a.txt").string() + " 0 5"), Log::kVerbose);
  for (const char* bad : {"../escape.txt", "notes/../../escape.txt", "/tmp/absolute.txt", ""}) {
    EXPECT_FALSE(FileSaver::writefile(bad, "no", false)) << bad;
  }
  EXPECT_FALSE(std::filesystem::exists(docs.parent_path() / "escape.txt"));
  EXPECT_TRUE(log_.Contains("refused a path outside the documents folder"));
  EXPECT_TRUE(FileSaver::writefile("notes/./ok/../c.txt", "in", false));
}

TEST_F(Stores, BundleResourcesAndFiles) {
  AttachScripts();
  data_.Write("res/hello.txt", "h\xC3\xA9llo");
  data_.Write("res/binary.bin", std::string("\xFF\x00\x01", 3));
  std::string full = (data_.path() / "res/binary.bin").string();
  auto r = Run("return _vantelsdk.lread('res/hello.txt'), _vantelsdk.lread('res/binary.bin'), _vantelsdk.lread('nope'),"
               " _vantelsdk.get_path('nope'), _vantelsdk.read_file('" + full + "'), _vantelsdk.read_file('/no/such/file')");
  EXPECT_EQ(r, (script::LuaArgs{"h\xC3\xA9llo", nullptr, nullptr, nullptr, std::string("\xFF\x00\x01", 3), ""}));
  EXPECT_EQ(Run("return _vantelsdk.get_path('res/hello.txt')")[0], script::LuaValue((data_.path() / "res/hello.txt").string()));
  // A name that leaves the bundle names no resource, though the file exists.
  data_.Write("outside.txt", "secret");
  data_.Write("res/in.txt", "in");
  std::string outside = (data_.path() / "outside.txt").string();
  for (const std::string& name : {std::string("res/../../") + data_.path().filename().string() + "/outside.txt",
                                  std::string("../") + data_.path().filename().string() + "/outside.txt", outside}) {
    EXPECT_EQ(Run("return _vantelsdk.lread('" + name + "'), _vantelsdk.get_path('" + name + "')"),
              (script::LuaArgs{nullptr, nullptr}))
        << name;
  }
  EXPECT_EQ(Run("return _vantelsdk.lread('./res/in.txt')")[0], script::LuaValue("in"));
}

using DeviceInfoTest = SdkTest;

TEST_F(DeviceInfoTest, ModelNamesIdsAndStoredTimes) {
  EXPECT_EQ(Sysinfo::ModelName("iPhone11,8"), "iPhone XR");
  EXPECT_EQ(Sysinfo::ModelName("iPhone12,1"), "iPhone12,1");
  EXPECT_EQ(Sysinfo::ModelName("x86_64"), "iPhone Simulator");
  DeviceFacts facts;
  facts.machine = "iPhone10,3";
  facts.batteryLevel = 0.456;
  facts.vendorId = "VENDOR-1";
  // A code no logged time stamp can contain, so the log check below cannot trip on the clock.
  facts.mobileCountryCode = "MCC-460";
  Device::StandIn()->SetFacts(facts);
  AttachScripts();
  EXPECT_EQ(Run("return _vantelsdk.sysinfo_model(), _vantelsdk.sysinfo_machine()"),
            (script::LuaArgs{"iPhone X", "iPhone10,3"}));
  facts.machine = "iPad1,1";
  Device::StandIn()->SetFacts(facts);
  EXPECT_EQ(Run("return _vantelsdk.sysinfo_model()")[0], script::LuaValue("iPhone X"));  // cached for the process
  EXPECT_EQ(Run("local b = _vantelsdk.sysinfo_battery() return b.level, math.type(b.level)"),
            (script::LuaArgs{int64_t{45}, "integer"}));
  EXPECT_TRUE(Device::StandIn()->batteryMonitoring());
  // The persistent device id is the vendor id at the first query, kept afterwards.
  EXPECT_EQ(Run("return _vantelsdk.sysinfo_device_idfv()")[0], script::LuaValue("VENDOR-1"));
  facts.vendorId = "VENDOR-2";
  Device::StandIn()->SetFacts(facts);
  EXPECT_EQ(Run("return _vantelsdk.sysinfo_device_idfv(), _vantelsdk.sysinfo_idfv()"),
            (script::LuaArgs{"VENDOR-1", "VENDOR-2"}));
  std::string first = Run("return _vantelsdk.sysinfo_get_install_time()")[0].AsString();
  EXPECT_EQ(Run("return _vantelsdk.sysinfo_get_install_time()")[0], script::LuaValue(first));
  EXPECT_EQ(Run("local m = _vantelsdk.sysinfo_mobile_info() return m.mcc, m.mnc"), (script::LuaArgs{"MCC-460", nullptr}));
  // Identifiers and carrier codes stay out of the log.
  EXPECT_FALSE(log_.Contains("VENDOR-1"));
  EXPECT_FALSE(log_.Contains("MCC-460"));
  EXPECT_EQ(Run("return _vantelsdk.sysinfo_get_boot_time()")[0], script::LuaValue("1700000000000"));
}

TEST_F(DeviceInfoTest, TheInstallTimeIsTheSameInALaterRun) {
  auto file = data_.path() / "stores" / "defaults.json";
  UserDefaults::Install(std::make_shared<KeyValueStoreStandIn>(file));
  std::string first = Sysinfo::getInstallTime();
  UserDefaults::Install(std::make_shared<KeyValueStoreStandIn>(file));
  EXPECT_EQ(Sysinfo::getInstallTime(), first);
}

TEST_F(DeviceInfoTest, VersionBranchesScreenPathsAndBothClockNames) {
  DeviceFacts facts;
  facts.safeArea = {44, 0, 34, 0};
  facts.systemVersion = "10.3";
  Device::StandIn()->SetFacts(facts);
  AttachScripts();
  EXPECT_EQ(Run("local s = _vantelsdk.sysinfo_safearea_inset() return s.top, s.bottom"),
            (script::LuaArgs{0.0, 0.0}));
  facts.systemVersion = "12.1";
  Device::StandIn()->SetFacts(facts);
  EXPECT_EQ(Run("local s = _vantelsdk.sysinfo_safearea_inset() return s.top, s.bottom"),
            (script::LuaArgs{44.0, 34.0}));
  EXPECT_EQ(Run("local s = _vantelsdk.sysinfo_screen_size() return s.width, s.height, s.scale"),
            (script::LuaArgs{int64_t{375}, int64_t{667}, 2.0}));
  EXPECT_EQ(Run("return _vantelsdk.system_clock == _vantelsdk.system_clock2, math.type(_vantelsdk.system_clock())"),
            (script::LuaArgs{true, "float"}));
  EXPECT_EQ(Run("local p = _vantelsdk.sysinfo_paths() return p.document_path")[0], script::LuaValue(DocumentsFolder()));
  EXPECT_EQ(Run("return _vantelsdk.sysinfo_language_script(), _vantelsdk.sysinfo_apple_languages(), _vantelsdk.sysinfo_ds_channel_id()"),
            (script::LuaArgs{"", nullptr, nullptr}));
  UserDefaults::Get().Save("AppleLanguages", StoredValue::TextList({"fr-FR", "en"}));
  EXPECT_EQ(Run("return _vantelsdk.sysinfo_apple_languages()")[0], script::LuaValue("fr-FR"));
  Run("_vantelsdk.sysinfo_set_audio_category('AVAudioSessionCategoryPlayAndRecord')\n"
      "_vantelsdk.sysinfo_open_url('https://example.invalid/x')");
  EXPECT_EQ(Run("return _vantelsdk.sysinfo_audio_category(), _vantelsdk.can_open_url('https://a'), _vantelsdk.can_open_url('weird:x')"),
            (script::LuaArgs{"AVAudioSessionCategoryPlayAndRecord", true, false}));
  EXPECT_EQ(Device::StandIn()->openedUrls(), (std::vector<std::string>{"https://example.invalid/x"}));
}

using PermissionTest = SdkTest;

TEST_F(PermissionTest, DecidedPermissionsAnswerAtOnceAndUndecidedOnesAsk) {
  AttachScripts();
  RecordCallbacks("ASYNC_CALL");
  PermissionsStandIn& p = *Permissions::StandIn();
  p.SetCaptureStatus(MediaType::Audio, 2);  // denied
  Run("_vantelsdk.check_permission_v2(1, '{\"permission\":\"microphone\"}')");
  p.SetCaptureStatus(MediaType::Audio, 1);  // restricted
  Run("_vantelsdk.check_permission_v2(2, '{\"permission\":\"microphone\"}')");
  Run("_vantelsdk.check_permission_v2(3, '{\"permission\":\"camera\"}')");  // undecided: asks
  Run("_vantelsdk.check_permission_v2(4, '{\"permission\":\"notification\"}')");
  Run("_vantelsdk.check_permission_v2(5, '{\"permission\":\"contacts\"}')");
  Run("_vantelsdk.check_permission_v2(6, 'not json')");
  EXPECT_EQ(p.requestCount(MediaType::Audio), 0);
  EXPECT_EQ(p.requestCount(MediaType::Video), 1);
  EXPECT_TRUE(p.Answer(MediaType::Video, true));
  EXPECT_EQ(DrainTicks(), 6);
  std::vector<std::pair<int, bool>> answers;
  for (const auto& line : Got()) {
    auto bar = line.find("|s:");
    int id = std::stoi(line.substr(std::string("ASYNC_CALL|integer:").size()));
    answers.push_back({id, json::parse(line.substr(bar + 3))["succ"].get<bool>()});
  }
  EXPECT_EQ(answers, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}, {4, false}, {5, false}, {6, false}, {3, true}}));
  EXPECT_EQ(log_.Contains("check permission, cbid: 3, permission: camera"), Log::kVerbose);
}

}  // namespace
}  // namespace kestrel::platform::sdk::testing
