#pragma once
// The game's fixed event ids (10000 and above), addressed by index 0..88.
// Lobby protocol tags (below 10000) share the messenger's id space.
//
// Callback types the client binds (by index):
//   none: 0-3, 5, 8, 14, 23, 25, 28-32, 37, 38, 50-53, 55, 63, 65, 67, 69-71, 73, 76-78, 85, 87, 88
//   one object: 6, 7, 11, 19, 22, 26, 58, 64      bool: 9, 57, 59-62, 79
//   int: 43, 54, 56, 72    float: 27    Vector3: 34, 68    64-bit value: 48, 49    enum: 75
//   (object, long): 4   (enum, bool): 18   (object, bool): 33   (int, object): 35, 36
//   (int, int): 40   (optional int, int): 41   (object, int): 86   (bool, int, object): 42

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace kestrel {

namespace detail {
constexpr std::array<int, 89> BuildEventIds() {
  std::array<int, 89> v{};
  size_t i = 0;
  auto range = [&](int first, int last) {
    for (int id = first; id <= last; ++id) v[i++] = id;
  };
  range(10000, 10005);
  range(11000, 11002);
  range(19001, 19002);
  range(20000, 20002);
  range(20005, 20010);
  range(20012, 20014);
  range(20023, 20024);
  range(30000, 30001);
  range(40000, 40045);
  range(50000, 50000);
  range(60000, 60000);
  range(70000, 70000);
  range(80000, 80002);
  range(90000, 90000);
  range(100000, 100004);
  range(110001, 110001);
  range(120000, 120001);
  range(130000, 130000);
  return v;
}
}  // namespace detail

class EventIds {
 public:
  static constexpr size_t kCount = 89;

  /// The id at `index`; raises std::out_of_range outside 0..88.
  static int At(int index);

  static const std::array<int, kCount>& All() { return kValues; }

  static constexpr int kLobbyConnected = 10000;      ///< 0: the lobby connection became connected
  static constexpr int kSignedIn = 10002;            ///< 2: login state became "signed in"
  static constexpr int kRestart = 11002;             ///< 8: just before the messenger is cleaned up on restart
  static constexpr int kApplicationPause = 19001;    ///< 9: bool, true on pause, false on resume
  static constexpr int kRopeTargetShown = 40030;     ///< 57: bool, the rope button came (true) or went (false)
  static constexpr int kWindowEntryShown = 40032;    ///< 59: bool, a window can be entered from the rope

 public:
  static constexpr std::array<int, kCount> kValues = detail::BuildEventIds();

  /// What the scripts' sixteen state queries ask of the battle, the local
  /// character, the interface and the client state; the application installs
  /// it. Without one every query answers false or 0.
  class IStateSource {
   public:
    virtual ~IStateSource() = default;
    /// The battle context's optional integer (none outside a battle).
    virtual std::optional<int32_t> GetBattleOption() = 0;
    virtual bool IsHoldingCurrentEquipment() = 0;
    virtual bool GetSessionFlag() = 0;
    virtual bool IsQueriedViewVisible() = 0;
    virtual bool HasPositiveWeight() = 0;
    /// The battle context's first (0) or second (1) optional object's count; 0 without one.
    virtual int32_t GetContextCount(int which) = 0;
    virtual bool IsLocalCharacterFree() = 0;
    /// The 64-bit sum of the named player records (field "1"), a missing one counting 0.
    virtual int64_t GetRecordSum(const char* const* names, size_t count) = 0;
    virtual bool HasClientStateEntries() = 0;
    /// The absolute local x of the fixed panel below the interface root; none when a level is missing.
    virtual std::optional<float> GetPanelOffset() = 0;
    virtual bool GetSlotManagerFlag() = 0;
    virtual bool IsLocalAgentInState2() = 0;
    virtual bool IsSlotSelectionCurrent() = 0;
  };
  static void SetStateSource(std::shared_ptr<IStateSource> source);

  /// The five record names GetRecordTotal sums (GetRecordPairTotal: the third and fifth).
  static constexpr std::array<const char*, 5> kRecordNames = {"record_a", "record_b", "record_c", "record_d",
                                                              "record_e"};
  /// The three names of the panel's path below the interface root.
  static constexpr std::array<const char*, 3> kPanelPath = {"Panels", "MainPanel", "Content"};

  // The scripts' queries.
  static bool IsBattleOptionOne();
  static bool IsBattleOptionTwo();
  static bool IsHoldingCurrentEquipment();
  static bool GetSessionFlag();
  static bool IsQueriedViewVisible();
  static bool HasPositiveWeight();
  static int32_t GetContextCountA();
  static bool IsLocalCharacterFree();
  static int64_t GetRecordTotal();
  static int64_t GetRecordPairTotal();
  static bool HasClientStateEntries();
  static int32_t GetContextCountB();
  static bool IsPanelAtOrigin();
  static bool GetSlotManagerFlag();
  static bool IsLocalAgentInState2();
  static bool IsSlotSelectionCurrent();
};

static_assert(EventIds::kValues[88] == 130000 && EventIds::kValues[72] == 40045, "event id ranges out of step");
static_assert(EventIds::kValues[0] == EventIds::kLobbyConnected && EventIds::kValues[2] == EventIds::kSignedIn &&
              EventIds::kValues[8] == EventIds::kRestart && EventIds::kValues[9] == EventIds::kApplicationPause);
static_assert(EventIds::kValues[57] == EventIds::kRopeTargetShown && EventIds::kValues[59] == EventIds::kWindowEntryShown);

}  // namespace kestrel
