#pragma once
// The battle request sender in its least form: one operation per client
// request, which fills the message from plain game values and hands it to the
// channel set on battle channel 2. Requests sent often keep one instance that
// is refilled before every send; an operation rewrites every field it owns, and
// clears the optional fields it is not given, so nothing of an earlier send
// leaks into the next (the one field no sender sets is the optional vector of
// the kind record in 13, which therefore stays absent). The rest are built anew
// per send. Pacing and change detection (the pose report's 0.125 s and 0.01,
// the object sync's 0.0625 s) live in the callers, not here.
//
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "net/battle/messages/messages_link.gen.h"
#include "net/battle/messages/messages_reports.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::net {
class IMessageChannelSet;
}

namespace kestrel::battle {

class RequestSender final : public net::IRequestSender {
 public:
  static constexpr int Channel = 2;
  using Vector3 = engine::Vector3;
  using Quaternion = engine::Quaternion;
  using Ids = std::vector<uint64_t>;

  /// One character of a list request: its network id, a text and its position.
  struct CharacterEntry {
    uint8_t id = 0;
    std::string text;
    Vector3 position;
  };

  /// The optional parts of the pose change of 25 the caller may give.
  struct PoseTail {
    std::optional<Vector3> vector1;
    std::optional<Quaternion> rotation1;
    std::optional<Quaternion> rotation2;
    std::optional<Vector3> vector2;
    std::optional<Quaternion> rotation3;
  };

  /// Where the battle login takes what the scripts do not give.
  struct LoginSources {
    std::function<uint32_t()> connectionValue;             ///< from the connection information
    std::function<std::string()> lobbyText;                ///< when the scripts' text is empty
    std::function<net::BattleMessage1005Data()> clientInfo;  ///< the number and the player data texts
  };
  static void SetLoginSources(LoginSources sources);

  explicit RequestSender(net::IMessageChannelSet* channels);

  /// The one-value battle request (the lobby session check's): the single-int request.
  bool SendValueRequest(int value) override {
    SendSingleInt(value);
    return true;
  }

  // Reports of the local character.
  void SendPoseReport(uint32_t timeMs, const std::array<std::optional<float>, 6>& components);
  void SendMessage3(Vector3 position, Vector3 syncPosition, int reportKind, int motionState);
  void SendMessage5(Vector3 position, Vector3 syncPosition, Vector3 v);
  void SendMessage7(Vector3 position, Vector3 syncPosition, Vector3 a, Vector3 b, Vector3 c);
  void SendMessage9(uint32_t value, Vector3 position, Vector3 syncPosition, Vector3 a, Vector3 b, float f, float g,
                    uint8_t byte);
  void SendMessage11(int kind, Vector3 a, Vector3 b, float f);
  void SendMessage13(Vector3 position, Vector3 syncPosition, int kind, Vector3 v);
  void SendMessage15(Vector3 position, Vector3 syncPosition, int motionState);
  void SendMessage17(uint32_t value, Vector3 position, Vector3 syncPosition, int kind, Vector3 a, Vector3 b);
  /// The pose change carries the float and, of its optional parts, only the last five, as given;
  /// they are emptied again after the send.
  void SendMessage25(int kind, Vector3 position, Vector3 syncPosition, float f, const PoseTail& tail);
  void SendMessage27(uint8_t value);
  void SendMessage29(Vector3 position, Vector3 syncPosition, uint32_t value, uint8_t byte);
  void SendMessage31(uint32_t value);
  /// The ground under the local character (message 33; kinds above 255 are logged and not sent).
  void SendSurfaceKind(int32_t kind);
  void SendMessage35(Vector3 position, Vector3 syncPosition, Vector3 v, float f, int kind);
  void SendMessage53(Vector3 a, Vector3 b, int kind, std::optional<Vector3> v, std::optional<float> f);
  void SendMessage63(bool value);
  void SendMessage65(Vector3 position, Vector3 syncPosition, uint32_t value);
  void SendMessage68(uint32_t value, int kind);
  void SendMessage71(int kind, std::optional<Vector3> v, const Ids& ids);
  void SendMessage115(uint32_t value, bool flag);
  void SendMessage117(uint32_t value, bool flag);
  void SendMessage142(uint64_t objectId, uint16_t actionValue, int requestKind);
  void SendMessage155(Vector3 a, Vector3 b, std::optional<net::NetShotHit> hit, uint8_t result, Quaternion rotation,
                      Vector3 position, uint8_t extra);
  void SendMessage157();
  void SendMessage175(uint64_t objectId);
  void SendMessage191(uint16_t value, int kind);
  void SendMessage362(uint64_t id, const Ids& ids, std::optional<uint64_t> packedId, Vector3 a, Vector3 b);
  void SendMessage364(uint64_t id, int kind, const net::NetPoseDelta& change);
  void SendMessage366(uint64_t id);
  void SendMessage491(uint32_t value);
  void SendMessage650(uint32_t value);
  void SendMessage660();

  // Weapons, objects and world volumes.
  void SendMessage19(int kind, std::vector<net::NetShotRay> rays, uint32_t itemValue);
  void SendMessage23(uint8_t value);
  void SendMessage37(uint32_t value, Vector3 a, Vector3 b, std::optional<net::NetShotHit> hit);
  void SendMessage49(uint32_t volumeId, int stage);
  /// The second float goes into the first optional field, the first into the second.
  void SendMessage108(uint32_t value, std::optional<float> first, std::optional<float> second);
  void SendMessage111(uint32_t value);
  void SendMessage128(uint64_t value, Vector3 origin, Vector3 direction, uint32_t itemValue);
  /// A physics object's pose and state with whichever of its two records it has.
  void SendMessage131(uint64_t objectId, Quaternion rotation, Vector3 position, int state,
                      std::optional<net::BattleData9> hit, std::optional<net::BattleData14> kind);
  void SendMessage139(uint16_t slotId);
  void SendMessage159(uint8_t first, int kind, uint8_t third);
  void SendMessage160(uint64_t objectId, Vector3 position, Quaternion rotation, int kind);
  void SendMessage164(uint64_t objectId);
  void SendMessage183(uint64_t objectId, Vector3 a, Vector3 b, Vector3 c);
  void SendMessage185(uint64_t objectId);
  void SendMessage202(uint64_t objectId, Vector3 a, Vector3 b, Vector3 c);
  void SendMessage211(uint64_t objectId, uint32_t number, Vector3 a, Vector3 b);
  void SendMessage352(uint64_t id, Vector3 a, Vector3 b);
  void SendMessage354(uint64_t id);
  void SendMessage402();
  void SendMessage404(uint64_t id, uint32_t value);
  void SendMessage453(uint32_t value, Vector3 v);
  void SendMessage657(uint64_t objectId);
  void SendMessage1011(float value);

  // Object ids with vectors and poses.
  void SendMessage88(uint64_t objectId, Vector3 v, const std::vector<CharacterEntry>& characters);
  void SendMessage101(uint32_t value, float first, float second, const std::vector<CharacterEntry>& characters);
  void SendMessage162(Quaternion rotation, Vector3 a, Vector3 b, const engine::Bounds& bounds, int code,
                      uint64_t objectId, uint32_t value);
  void SendMessage179(uint64_t objectId, Vector3 a, Vector3 b, Vector3 c);
  void SendMessage200(uint64_t objectId, Vector3 a, Vector3 b, Vector3 c);
  void SendMessage213(uint64_t value);
  void SendMessage215(uint64_t value, const Ids& ids, Vector3 a, Vector3 b);
  void SendMessage340(uint64_t objectId, Vector3 a, Vector3 b, Vector3 c);
  void SendMessage342(uint64_t objectId, Vector3 a, Vector3 b, Vector3 c);
  void SendMessage344(uint64_t objectId, const Ids& ids, Vector3 a, Vector3 b, Vector3 c);
  void SendMessage360(uint32_t slotId, const Ids& ids, std::optional<uint64_t> objectId,
                      const net::NetPoseDelta& change, int code);
  void SendMessage380(uint32_t a, uint32_t b, int code, uint32_t d, std::optional<Vector3> first,
                      std::optional<Vector3> second, std::optional<Vector3> third, std::optional<Vector3> fourth);
  void SendMessage431(uint64_t objectId, Vector3 a, Vector3 b, Vector3 c);
  void SendMessage433(uint64_t objectId, Vector3 a, Vector3 b, Vector3 c);
  void SendMessage436(uint64_t objectId, Vector3 a, Vector3 b, Vector3 c);
  void SendMessage438(uint64_t objectId, Vector3 a, Vector3 b, Vector3 c, const Ids& ids);
  void SendMessage465(uint64_t objectId, Vector3 position, Quaternion rotation);
  void SendMessage493(Vector3 point);

  // Single values and item requests.
  void SendMessage55(int code, std::optional<Vector3> v, std::optional<float> f);
  void SendMessage86(uint64_t objectId);
  void SendMessage105(uint32_t value);
  void SendActionState(uint32_t actionCode, float f, float g);
  void SendActionStateVec(uint32_t actionCode, engine::Vector2 v);
  void SendMessage226(uint32_t slotId, uint32_t value, uint8_t characterId, int code);
  void SendItemState(uint16_t slotId, int first, int second);
  void SendMessage370(int code);
  void SendMessage400(uint32_t slotId, uint64_t objectId);
  void SendMessage411(int kind, int phase, uint32_t slotId);
  void SendMessage460(int bodyMode);
  void SendMessage463(uint32_t value, const net::NetArgLists& args);
  void SendMessage508(uint16_t slotId);
  void SendMessage510(uint16_t slotId);
  void SendMessage520(bool flag);
  void SendMessage531(uint16_t slotId, bool flag);
  void SendSingleInt(int code);
  /// The byte is the argument plus 104, its low eight bits.
  void SendMessage670(int argument);
  void SendMessage2045(int code);

  // Messages without fields.
  void SendMessage97();
  void SendMessage104();
  void SendMessage348();
  void SendMessage350();
  void SendMessage659();
  void SendMessage665();
  /// Switches channel 2's heartbeat on first.
  void SendMessage1007();
  void SendMessage2030();
  void SendMessage1000045();
  void SendMessage1000046();

  // Object and item requests.
  void SendMessage90(uint64_t objectId, Vector3 position, Vector3 euler);
  /// Every optional field is set on each send: present with its float, or absent.
  void SendMessage92(uint64_t objectId, const std::array<std::optional<float>, 7>& values);
  void SendMessage94(uint64_t objectId);
  void SendMessage136(Vector3 origin, const std::vector<std::pair<uint8_t, Vector3>>& reached);
  void SendMessage166(uint64_t objectId);
  void SendMessage167(Vector3 position, uint64_t objectId);
  void SendMessage372(uint32_t value, uint64_t objectId, const net::NetPoseDelta& change, int kind);
  void SendMessage374(uint32_t slotId, uint64_t objectId);
  void SendMessage550(Vector3 position, Quaternion rotation);
  void SendMessage182(uint64_t objectId, Vector3 position);

  // Login, match flow and the link.
  /// The battle login; an empty text is replaced by the lobby-side text.
  void SendMessage1005(uint64_t value, const std::string& text);
  void SendMessage600(int kind);
  /// Always with both optional fields.
  void SendMessage640(uint32_t value, Vector3 a, Vector3 b, int kind);
  void SendMessage1197();
  void SendMessage1003();
  void SendMessage1004();
  void SendMessage2032(const std::string& text);

  /// The kept instances, for tests that pin what an operation leaves in them.
  const net::BattleMessage13& Kept13() const { return m13_; }
  const net::BattleMessage55& Kept55() const { return m55_; }
  const net::BattleMessage360& Kept360() const { return m360_; }

 private:
  void Send(const net::IBattleMessage& message);

  net::IMessageChannelSet* channels_;

  net::BattleMessage1 m1_;
  net::BattleMessage3 m3_;
  net::BattleMessage5 m5_;
  net::BattleMessage7 m7_;
  net::BattleMessage9 m9_;
  net::BattleMessage11 m11_;
  net::BattleMessage13 m13_;
  net::BattleMessage15 m15_;
  net::BattleMessage17 m17_;
  net::BattleMessage23 m23_;
  net::BattleMessage25 m25_;
  net::BattleMessage27 m27_;
  net::BattleMessage29 m29_;
  net::BattleMessage31 m31_;
  net::BattleMessage33 m33_;
  net::BattleMessage35 m35_;
  net::BattleMessage37 m37_;
  net::BattleMessage49 m49_;
  net::BattleMessage53 m53_;
  net::BattleMessage55 m55_;
  net::BattleMessage63 m63_;
  net::BattleMessage65 m65_;
  net::BattleMessage68 m68_;
  net::BattleMessage86 m86_;
  net::BattleMessage88 m88_;
  net::BattleMessage90 m90_;
  net::BattleMessage92 m92_;
  net::BattleMessage94 m94_;
  net::BattleMessage97 m97_;
  net::BattleMessage101 m101_;
  net::BattleMessage104 m104_;
  net::BattleMessage105 m105_;
  net::BattleMessage108 m108_;
  net::BattleMessage111 m111_;
  net::BattleMessage115 m115_;
  net::BattleMessage117 m117_;
  net::BattleMessage128 m128_;
  net::BattleMessage131 m131_;
  net::BattleMessage139 m139_;
  net::BattleMessage142 m142_;
  net::BattleMessage155 m155_;
  net::BattleMessage157 m157_;
  net::BattleMessage183 m183_;
  net::BattleMessage191 m191_;
  net::BattleMessage193 m193_;
  net::BattleMessage202 m202_;
  net::BattleMessage226 m226_;
  net::BattleMessage228 m228_;
  net::BattleMessage360 m360_;
  net::BattleMessage362 m362_;
  net::BattleMessage364 m364_;
  net::BattleMessage366 m366_;
  net::BattleMessage370 m370_;
  net::BattleMessage372 m372_;
  net::BattleMessage374 m374_;
  net::BattleMessage380 m380_;
  net::BattleMessage411 m411_;
  net::BattleMessage431 m431_;
  net::BattleMessage433 m433_;
  net::BattleMessage436 m436_;
  net::BattleMessage438 m438_;
  net::BattleMessage453 m453_;
  net::BattleMessage460 m460_;
  net::BattleMessage463 m463_;
  net::BattleMessage465 m465_;
  net::BattleMessage491 m491_;
  net::BattleMessage508 m508_;
  net::BattleMessage510 m510_;
  net::BattleMessage520 m520_;
  net::BattleMessage531 m531_;
  net::BattleMessage550 m550_;
  net::BattleMessage600 m600_;
  net::BattleMessage640 m640_;
  net::BattleMessage650 m650_;
  net::BattleMessage653 m653_;
  net::BattleMessage657 m657_;
  net::BattleMessage659 m659_;
  net::BattleMessage660 m660_;
  net::BattleMessage665 m665_;
  net::BattleMessage2030 m2030_;
  net::BattleMessage2045 m2045_;
  net::BattleMessage1000045 m1000045_;
  net::BattleMessage1000046 m1000046_;
  net::BattleMessage1003 m1003_;
  net::BattleMessage1004 m1004_;
  net::BattleMessage2032 m2032_;
};

}  // namespace kestrel::battle
