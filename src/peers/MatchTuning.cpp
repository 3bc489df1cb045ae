#include "peers/MatchTuning.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_tuning.gen.h"

namespace kestrel::peers {

namespace {

template <class M>
auto& ValueField(M& m) {
  if constexpr (requires { m.Data.Value; }) {
    return m.Data.Value;
  } else {
    return m.Data.Field1;
  }
}

template <class M, class V>
std::shared_ptr<net::IBattleMessage> Push(V value) {
  auto m = std::make_shared<M>();
  auto& field = ValueField(*m);
  field.value = static_cast<std::remove_reference_t<decltype(field.value)>>(value);
  return m;
}

// The fixed-point pushes carry ten-thousandths.
constexpr uint32_t Fixed(double value) { return static_cast<uint32_t>(value * 10000.0 + 0.5); }

// Why the match sends a kind the router takes nowhere.
constexpr std::string_view kRelay = "a relay of a report the peer's players do not make: they walk, aim, shoot and throw";
constexpr std::string_view kNotice = "a notice of something the peer's players do not do in the sample match";
constexpr std::string_view kAct = "an act the peer's players do not act out: no rope, anchor, vehicle, device or placement in the sample loadouts";
constexpr std::string_view kWorld = "a world object's state: the sample map places no object of its kind";
constexpr std::string_view kNoDevice = "the sample loadouts hold no device or drone";
constexpr std::string_view kNoModeItem = "for a local item the sample loadouts do not hold";
constexpr std::string_view kSpeeds = "the sample mode keeps the character speed row's own speeds";
constexpr std::string_view kUnreadSetting = "no setting of the client reads this value";
constexpr std::string_view kDisplay = "the sample mode keeps every character's own display";
constexpr std::string_view kBuffs = "the sample mode changes no buff row, so there is none to give back";
constexpr std::string_view kCull = "the sample map's camera keeps its own cull distances";
constexpr std::string_view kSpared = "the local player's death: the match spares it while the bot's plan runs";
constexpr std::string_view kItemReport = "the answer to an item report, which the bot's plan does not send";
constexpr std::string_view kStandQuery = "no scene object of the sample map asks where the local player stands";
constexpr std::string_view kWindow = "the window-entry answer: the bot enters no window";
constexpr std::string_view kScriptsOnly = "read by the scripts only, which never ask for it";
constexpr std::string_view kLink = "a link notice the loopback link has no cause for";

struct Unsent {
  uint32_t id;
  std::string_view why;
};

// In id order, for the search.
constexpr Unsent kUnsent[] = {
    {4, kRelay},
    {6, kRelay},
    {8, kRelay},
    {10, kRelay},
    {12, kRelay},
    {14, kRelay},
    {18, kRelay},
    {20, kNotice},
    {26, kRelay},
    {30, kRelay},
    {32, kRelay},
    {38, kNotice},
    {43, kNotice},
    {44, kNotice},
    {45, kNotice},
    {47, kNotice},
    {48, kNotice},
    {52, kNotice},
    {54, kRelay},
    {56, kAct},
    {61, kNotice},
    {62, kNotice},
    {84, kLink},
    {85, kNotice},
    {87, kAct},
    {89, kAct},
    {91, kAct},
    {93, kAct},
    {95, kAct},
    {96, kAct},
    {98, kNoDevice},
    {102, kAct},
    {103, kAct},
    {107, kAct},
    {109, kAct},
    {110, kNotice},
    {112, kNotice},
    {113, kAct},
    {114, kNotice},
    {116, kRelay},
    {118, kRelay},
    {119, kNoDevice},
    {120, kNotice},
    {123, kSpared},
    {127, kNotice},
    {129, kNotice},
    {138, kAct},
    {140, kItemReport},
    {158, kRelay},
    {161, kNotice},
    {163, kAct},
    {165, kNotice},
    {168, kAct},
    {181, kAct},
    {183, kRelay},
    {192, kRelay},
    {196, kNotice},
    {201, kAct},
    {203, kAct},
    {216, kAct},
    {341, kAct},
    {343, kAct},
    {345, kAct},
    {346, kAct},
    {347, kAct},
    {349, kAct},
    {356, kNotice},
    {361, kAct},
    {365, kNotice},
    {367, kNotice},
    {368, kNotice},
    {369, kAct},
    {371, kAct},
    {373, kAct},
    {375, kAct},
    {376, kAct},
    {378, kAct},
    {379, kWorld},
    {382, kAct},
    {383, kAct},
    {385, kNoDevice},
    {405, kAct},
    {413, kWorld},
    {414, kWorld},
    {432, kAct},
    {434, kAct},
    {435, kAct},
    {437, kWorld},
    {439, kAct},
    {454, kNotice},
    {455, kNotice},
    {462, kNotice},
    {464, kAct},
    {466, kAct},
    {470, kNotice},
    {471, kAct},
    {472, kAct},
    {473, kAct},
    {480, kWorld},
    {492, kAct},
    {494, kAct},
    {530, kAct},
    {610, kAct},
    {611, kAct},
    {612, kAct},
    {620, kNotice},
    {651, kNotice},
    {652, kWorld},
    {654, kAct},
    {656, kAct},
    {658, kNotice},
    {661, kNotice},
    {671, kWorld},
    {680, kAct},
    {681, kAct},
    {682, kAct},
    {690, kNotice},
    {1012, kWorld},
    {1015, kNotice},
    {1101, kWorld},
    {1103, kWorld},
    {1105, kNotice},
    {1107, kWorld},
    {1109, kWorld},
    {1111, kWorld},
    {1113, kNotice},
    {1115, kWorld},
    {1117, kWorld},
    {1119, kNotice},
    {1123, kWorld},
    {1125, kNotice},
    {1126, kWorld},
    {1128, kWorld},
    {1129, kNotice},
    {1138, kNoDevice},
    {1141, kNoModeItem},
    {1142, kNoModeItem},
    {1143, kNoModeItem},
    {1144, kWindow},
    {1145, kStandQuery},
    {1196, kWorld},
    {2031, kScriptsOnly},
    {1000001, kSpeeds},
    {1000002, kSpeeds},
    {1000003, kSpeeds},
    {1000008, kUnreadSetting},
    {1000009, kUnreadSetting},
    {1000010, kUnreadSetting},
    {1000011, kUnreadSetting},
    {1000012, kDisplay},
    {1000013, kUnreadSetting},
    {1000027, kBuffs},
    {1000028, kBuffs},
    {1000040, kCull},
};

static_assert(std::is_sorted(std::begin(kUnsent), std::end(kUnsent),
                             [](const Unsent& a, const Unsent& b) { return a.id < b.id; }));

}  // namespace

PeerPlayers::Messages MatchTuning::AtStart() {
  using namespace net;
  return {
      // The drag sensitivity: horizontal and vertical, each a pair.
      Push<BattleMessage1000004>(1200.0f), Push<BattleMessage1000005>(180.0f), Push<BattleMessage1000006>(540.0f),
      Push<BattleMessage1000007>(120.0f),
      // Aim assist on the head, the two joystick radius factors.
      Push<BattleMessage1000014>(true), Push<BattleMessage1000015>(1.0f), Push<BattleMessage1000016>(1.0f),
      // Aim assist from the hip, through the sight, and its range.
      Push<BattleMessage1000018>(10.0f), Push<BattleMessage1000019>(3.0f), Push<BattleMessage1000020>(10.0f),
      Push<BattleMessage1000021>(3.0f), Push<BattleMessage1000022>(10.0f), Push<BattleMessage1000023>(0.5f),
      // The drag pan: smoothing, mode, the first plan and the second's values.
      Push<BattleMessage1000024>(20.0f), Push<BattleMessage1000032>(0), Push<BattleMessage1000033>(0.5f),
      Push<BattleMessage1000034>(0.5f), Push<BattleMessage1000035>(1.0f), Push<BattleMessage1000036>(0.01f),
      Push<BattleMessage1000037>(0.01f), Push<BattleMessage1000038>(1000.0f), Push<BattleMessage1000041>(5000.0f),
      // The sniper sight's factors, percent.
      Push<BattleMessage1000042>(50.0f), Push<BattleMessage1000043>(50.0f),
      // The drag pan's last values and its history.
      Push<BattleMessage1000044>(3.0f), Push<BattleMessage1000047>(0.01f), Push<BattleMessage1000048>(3.0f),
      Push<BattleMessage1000049>(1.0f), Push<BattleMessage1000050>(Fixed(1.0)), Push<BattleMessage1000051>(Fixed(0.01)),
      Push<BattleMessage1000052>(Fixed(0.01)), Push<BattleMessage1000053>(Fixed(1000)),
      Push<BattleMessage1000054>(Fixed(5000)), Push<BattleMessage1000055>(3u),
  };
}

PeerPlayers::Messages MatchTuning::AtEnd(uint32_t weaponRow) {
  return {Push<net::BattleMessage1000026>(weaponRow)};
}

std::string_view MatchTuning::WhyNotSent(uint32_t id) {
  const auto* it = std::lower_bound(std::begin(kUnsent), std::end(kUnsent), id,
                                    [](const Unsent& u, uint32_t key) { return u.id < key; });
  return it != std::end(kUnsent) && it->id == id ? it->why : std::string_view();
}

}  // namespace kestrel::peers
