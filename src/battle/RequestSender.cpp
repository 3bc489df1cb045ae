/*
 * Turns plain engine values into battle messages and hands them to the channel set through Send.
 * Each method converts its arguments with the small helpers at the top, writes them into a message
 * and sends it. Some messages are members reused from call to call, so a value not rewritten would
 * go out again; others are locals that start fresh. Nothing here locks, so one sender must not be
 * used from two threads at once. The login message also reads a set of callbacks shared by all
 * senders in the process.
 */
#include "battle/RequestSender.h"

#include "core/Log.h"
#include "net/channels/IMessageChannelSet.h"

namespace kestrel::battle {

namespace {

using engine::Quaternion;
using engine::Vector3;

// Copies the components one to one, with no change of axes, scale or precision handling here, so
// callers must pass vectors already in the space the message expects.
net::NetVector3 V(Vector3 v) { return net::NetVector3{v.x, v.y, v.z}; }
net::NetQuaternion Q(Quaternion q) { return net::NetQuaternion{q.x, q.y, q.z, q.w}; }
// PairA, PairB and PairC take the same two vectors but build three distinct message types, so the
// field being filled decides which one a sender must use. The first argument becomes the pair's
// first vector. Several senders pass their arguments in reverse on purpose, so check the call
// before reordering parameters.
net::NetVectorPairA PairA(Vector3 a, Vector3 b) { return {V(a), V(b)}; }
net::NetVectorPairB PairB(Vector3 a, Vector3 b) { return {V(a), V(b)}; }
net::NetVectorPairC PairC(Vector3 a, Vector3 b) { return {V(a), V(b)}; }
net::NetPose Pose(Quaternion rotation, Vector3 position) { return {Q(rotation), V(position)}; }

// Keeps the order of the ids and any duplicates. An empty input gives an array that is present
// with no elements, which differs from the absent field SetIds leaves.
net::NetArray<net::NetU64> IdList(const std::vector<uint64_t>& ids) {
  std::vector<net::NetU64> out;
  out.reserve(ids.size());
  for (uint64_t id : ids) out.emplace_back(id);
  return net::NetArray<net::NetU64>(std::move(out));
}

// Present only when the list holds at least one id.
void SetIds(std::optional<net::NetArray<net::NetU64>>& field, const std::vector<uint64_t>& ids) {
  // The reset matters for messages kept between calls: without it, a call with no ids would send
  // the list of the call before.
  if (ids.empty()) {
    field.reset();
  } else {
    field = IdList(ids);
  }
}

// Writes the value or clears the field, so a kept message never repeats an earlier one. Presence
// is decided by the optional and not by the number: a given 0.0 is sent as a present zero, while
// an empty optional leaves the field absent.
template <class T>
void SetOptional(std::optional<T>& field, std::optional<float> value) {
  if (value) {
    field = T(*value);
  } else {
    field.reset();
  }
}

// The three components of an optional vector, present together or absent together.
void SetVectorFloats(std::optional<net::NetF32>& x, std::optional<net::NetF32>& y, std::optional<net::NetF32>& z,
                     const std::optional<Vector3>& v) {
  // A vector (1, 0, 2) makes all three fields present, with y as a present 0; an empty optional
  // clears all three, so a vector from an earlier call cannot survive in part.
  SetOptional(x, v ? std::optional<float>(v->x) : std::nullopt);
  SetOptional(y, v ? std::optional<float>(v->y) : std::nullopt);
  SetOptional(z, v ? std::optional<float>(v->z) : std::nullopt);
}

// Builds one record per entry in the caller's order, without merging entries that share an id. The
// result replaces the whole array in the message, so a kept message loses the characters of its
// last send.
net::NetArray<net::BattleData23> Characters(const std::vector<RequestSender::CharacterEntry>& characters) {
  std::vector<net::BattleData23> out;
  out.reserve(characters.size());
  for (const auto& c : characters) out.push_back(net::BattleData23{net::NetU8(c.id), net::NetString(c.text), V(c.position)});
  return net::NetArray<net::BattleData23>(std::move(out));
}

// The record shape of 431, 433, 436 and 438: the pair's second vector is `a`, its first `b`.
net::NetObjectVectors ObjectVectors(uint64_t objectId, Vector3 a, Vector3 b, Vector3 c) {
  // The swap happens here once for the four messages that share the record, so their senders pass
  // a, b and c straight through. Swapping in a sender as well would undo it.
  return net::NetObjectVectors{net::NetU64(objectId), PairC(b, a), V(c)};
}

// The function-local static is built on first use, so it is ready however early a caller sets or
// reads it. It returns a reference, and an assignment through it is seen by every sender.
RequestSender::LoginSources& Sources() {
  static RequestSender::LoginSources sources;
  return sources;
}

}  // namespace

// Replaces the whole set and does not merge: a callback left unset in the new set also drops the
// one installed before. A login message reads the callbacks when it is sent, so they must be
// installed before SendMessage1005 to take part in it.
void RequestSender::SetLoginSources(LoginSources sources) { Sources() = std::move(sources); }

// A null channel set is accepted; the sender can then be called as usual and its messages go
// nowhere.
RequestSender::RequestSender(net::IMessageChannelSet* channels) : channels_(channels) {}

// The one point where messages leave the sender, all on the same Channel. With no channel set the
// message is dropped silently, without a log entry or a queue, though the caller has already
// written its values into the kept message.
void RequestSender::Send(const net::IBattleMessage& message) {
  if (channels_) channels_->Send(Channel, message);
}

// ---------------------------------------------------------------- reports

void RequestSender::SendPoseReport(uint32_t timeMs, const std::array<std::optional<float>, 6>& c) {
  m1_.Data.TimeMs = timeMs;
  net::BattleData5& p = m1_.Data.PoseComponents;
  // Entry i goes to field i + 1, and all six are written on every call. If one report gives only
  // c[0] and the next only c[5], the second goes out with Field6 alone, since SetOptional clears
  // Field1.
  SetOptional(p.Field1, c[0]);
  SetOptional(p.Field2, c[1]);
  SetOptional(p.Field3, c[2]);
  SetOptional(p.Field4, c[3]);
  SetOptional(p.Field5, c[4]);
  SetOptional(p.Field6, c[5]);
  Send(m1_);
}

void RequestSender::SendMessage3(Vector3 position, Vector3 syncPosition, int reportKind, int motionState) {
  // The position comes first in the pair and the sync position second. The other reports that fill
  // CharacterPositions keep this order, so exchanging the two in one of them would make it
  // disagree with the rest.
  m3_.Data.CharacterPositions = PairA(position, syncPosition);
  m3_.Data.ReportKind = reportKind;
  m3_.Data.MotionState = motionState;
  Send(m3_);
}

void RequestSender::SendMessage5(Vector3 position, Vector3 syncPosition, Vector3 v) {
  m5_.Data.CharacterPositions = PairA(position, syncPosition);
  m5_.Data.Field2.Field1 = V(v);
  Send(m5_);
}

void RequestSender::SendMessage7(Vector3 position, Vector3 syncPosition, Vector3 a, Vector3 b, Vector3 c) {
  m7_.Data.CharacterPositions = PairA(position, syncPosition);
  // Assigning a whole new record replaces all three vectors together, so nothing of the previous
  // report stays in the kept message.
  m7_.Data.Field2 = net::BattleData3{V(a), V(b), V(c)};
  Send(m7_);
}

void RequestSender::SendMessage9(uint32_t value, Vector3 position, Vector3 syncPosition, Vector3 a, Vector3 b, float f,
                                 float g, uint8_t byte) {
  m9_.Data.Field1 = value;
  m9_.Data.CharacterPositions = PairA(position, syncPosition);
  m9_.Data.Field3 = net::BattleData6{V(a), V(b), net::NetF32(f), net::NetF32(g), net::NetU8(byte)};
  Send(m9_);
}

void RequestSender::SendMessage11(int kind, Vector3 a, Vector3 b, float f) {
  m11_.Data.Field1.Field1 = kind;
  m11_.Data.Field1.Field2 = V(a);  // always present in this report
  m11_.Data.Field1.Field3 = V(b);
  m11_.Data.Field2 = f;
  Send(m11_);
}

void RequestSender::SendMessage13(Vector3 position, Vector3 syncPosition, int kind, Vector3 v) {
  m13_.Data.CharacterPositions = PairA(position, syncPosition);
  m13_.Data.Field2.Field1 = kind;
  m13_.Data.Field2.Field3 = V(v);  // the optional vector is never set by this sender
  Send(m13_);
}

void RequestSender::SendMessage15(Vector3 position, Vector3 syncPosition, int motionState) {
  m15_.Data.CharacterPositions = PairA(position, syncPosition);
  m15_.Data.MotionState = motionState;
  Send(m15_);
}

void RequestSender::SendMessage17(uint32_t value, Vector3 position, Vector3 syncPosition, int kind, Vector3 a,
                                  Vector3 b) {
  m17_.Data.Field1 = value;
  m17_.Data.CharacterPositions = PairA(position, syncPosition);
  m17_.Data.Field3 = net::BattleData4{net::NetEnum<net::NetU8>(kind), V(b), V(a)};  // the later vector first
  Send(m17_);
}

void RequestSender::SendMessage25(int kind, Vector3 position, Vector3 syncPosition, float f, const PoseTail& tail) {
  m25_.Data.Field1 = kind;
  m25_.Data.CharacterPositions = PairA(position, syncPosition);
  // This is a reference into the kept message, not a copy: the writes below land in what is sent,
  // and the assignment after Send clears that same record.
  net::NetPoseDelta& d = m25_.Data.Field3;
  d.Field1 = f;
  // The five optional parts are only set here, never cleared, because the record was emptied after
  // the previous send. An early return placed between these lines and that clearing would carry
  // the parts into the next report.
  if (tail.vector1) d.Field7 = V(*tail.vector1);
  if (tail.rotation1) d.Field8 = Q(*tail.rotation1);
  if (tail.rotation2) d.Field9 = Q(*tail.rotation2);
  if (tail.vector2) d.Field10 = V(*tail.vector2);
  if (tail.rotation3) d.Field11 = Q(*tail.rotation3);
  Send(m25_);
  // The next report starts without any of the optional parts.
  d = net::NetPoseDelta{};
}

void RequestSender::SendSurfaceKind(int32_t kind) {
  // The check comes before the cast because the cast would wrap: 256 would become 0 and -1 would
  // become 255, both valid-looking kinds. 0 and 255 themselves pass. A rejected kind is logged and
  // nothing is sent, and the kept message stays unchanged.
  if (kind < 0 || kind > 255) {
    Log::Error("RequestSender: surface kind " + std::to_string(kind) + " does not fit its byte");
    return;
  }
  m33_.Data.SurfaceKind = static_cast<uint8_t>(kind);
  Send(m33_);
}

void RequestSender::SendMessage27(uint8_t value) {
  m27_.Data.Field1 = value;
  Send(m27_);
}

void RequestSender::SendMessage29(Vector3 position, Vector3 syncPosition, uint32_t value, uint8_t byte) {
  m29_.Data.CharacterPositions = PairA(position, syncPosition);
  m29_.Data.Field2 = value;
  m29_.Data.Field3 = byte;
  Send(m29_);
}

void RequestSender::SendMessage31(uint32_t value) {
  m31_.Data.Field1 = value;
  Send(m31_);
}

void RequestSender::SendMessage35(Vector3 position, Vector3 syncPosition, Vector3 v, float f, int kind) {
  m35_.Data.CharacterPositions = PairA(position, syncPosition);
  m35_.Data.Field2 = V(v);
  m35_.Data.Field3 = f;
  m35_.Data.Field4 = kind;
  Send(m35_);
}

void RequestSender::SendMessage53(Vector3 a, Vector3 b, int kind, std::optional<Vector3> v, std::optional<float> f) {
  m53_.Data.Field1 = PairA(a, b);
  m53_.Data.Field2 = kind;
  // Both helpers run even when v or f is empty, because this message is kept: a call with a vector
  // followed by one without must send the second with Field3 to Field5 absent.
  SetVectorFloats(m53_.Data.Field3, m53_.Data.Field4, m53_.Data.Field5, v);
  SetOptional(m53_.Data.Field6, f);
  Send(m53_);
}

void RequestSender::SendMessage63(bool value) {
  m63_.Data.Field1 = value;
  Send(m63_);
}

void RequestSender::SendMessage65(Vector3 position, Vector3 syncPosition, uint32_t value) {
  m65_.Data.CharacterPositions = PairA(position, syncPosition);
  m65_.Data.Field2 = value;
  Send(m65_);
}

void RequestSender::SendMessage68(uint32_t value, int kind) {
  m68_.Data.Field1 = value;
  m68_.Data.Field2 = kind;
  Send(m68_);
}

void RequestSender::SendMessage71(int kind, std::optional<Vector3> v, const Ids& ids) {
  net::BattleMessage71 m;
  m.Data.Field1 = kind;
  // No else branch is needed since the message is a fresh local. Turning it into a kept member
  // would require a reset here, or an old vector would be sent again.
  if (v) m.Data.Field2 = V(*v);
  m.Data.Field3 = IdList(ids);  // written also when empty
  Send(m);
}

void RequestSender::SendMessage115(uint32_t value, bool flag) {
  m115_.Data.Field1 = value;
  m115_.Data.Field2 = flag;
  Send(m115_);
}

void RequestSender::SendMessage117(uint32_t value, bool flag) {
  m117_.Data.Field1 = value;
  m117_.Data.Field2 = flag;
  Send(m117_);
}

void RequestSender::SendMessage142(uint64_t objectId, uint16_t actionValue, int requestKind) {
  m142_.Data.ObjectId = objectId;
  m142_.Data.ActionValue = actionValue;
  m142_.Data.RequestKind = requestKind;
  Send(m142_);
}

void RequestSender::SendMessage155(Vector3 a, Vector3 b, std::optional<net::NetShotHit> hit, uint8_t result,
                                   Quaternion rotation, Vector3 position, uint8_t extra) {
  m155_.Data.Field1 = PairB(a, b);
  // Moving the optional in also covers the empty case: assigning an empty optional removes the hit
  // of the previous call.
  m155_.Data.Field2 = std::move(hit);
  m155_.Data.Field3 = result;
  m155_.Data.Field4 = Pose(rotation, position);
  m155_.Data.Field5 = extra;
  Send(m155_);
}

// Nothing is written before sending, so the kept message goes out unchanged each time.
void RequestSender::SendMessage157() { Send(m157_); }

void RequestSender::SendMessage175(uint64_t objectId) {
  net::BattleMessage175 m;
  m.Data.ObjectId = objectId;
  Send(m);
}

void RequestSender::SendMessage191(uint16_t value, int kind) {
  m191_.Data.Field1 = value;
  m191_.Data.Field2 = kind;
  Send(m191_);
}

void RequestSender::SendMessage362(uint64_t id, const Ids& ids, std::optional<uint64_t> packedId, Vector3 a,
                                   Vector3 b) {
  m362_.Data.Field1 = id;
  SetIds(m362_.Data.Field2, ids);
  // Tests presence, not value, so an id of 0 is still sent. The else branch removes the id that an
  // earlier call may have left.
  if (packedId) {
    m362_.Data.Field3 = net::NetU64(*packedId);
  } else {
    m362_.Data.Field3.reset();
  }
  // The vectors go in reversed: with a = (1, 0, 0) and b = (0, 0, 1), the pair's first vector is
  // (0, 0, 1).
  m362_.Data.Field4 = PairC(b, a);
  Send(m362_);
}

void RequestSender::SendMessage364(uint64_t id, int kind, const net::NetPoseDelta& change) {
  m364_.Data.Field1 = id;
  m364_.Data.Field2 = kind;
  // The change is copied whole, including which of its parts are absent, so there is no need to
  // clear parts left by an earlier change.
  m364_.Data.Field3 = change;
  Send(m364_);
}

void RequestSender::SendMessage366(uint64_t id) {
  m366_.Data.Field1 = id;
  Send(m366_);
}

void RequestSender::SendMessage491(uint32_t value) {
  m491_.Data.Field1 = value;
  Send(m491_);
}

void RequestSender::SendMessage650(uint32_t value) {
  m650_.Data.Field1 = value;
  Send(m650_);
}

void RequestSender::SendMessage660() { Send(m660_); }

// ---------------------------------------------------------------- weapons, objects, volumes

void RequestSender::SendMessage19(int kind, std::vector<net::NetShotRay> rays, uint32_t itemValue) {
  net::BattleMessage19 m;
  m.Data.Field1 = kind;
  // The ray list was taken by value and is moved on, so a caller that moves its vector in avoids
  // copying the rays. An empty list is sent as an empty array.
  m.Data.Rays = net::NetArray<net::NetShotRay>(std::move(rays));
  m.Data.Field3 = itemValue;
  Send(m);
}

void RequestSender::SendMessage23(uint8_t value) {
  m23_.Data.Field1 = value;
  Send(m23_);
}

void RequestSender::SendMessage37(uint32_t value, Vector3 a, Vector3 b, std::optional<net::NetShotHit> hit) {
  m37_.Data.Field1 = value;
  m37_.Data.Field2 = PairB(a, b);
  m37_.Data.Field3 = std::move(hit);
  Send(m37_);
}

void RequestSender::SendMessage49(uint32_t volumeId, int stage) {
  m49_.Data.Field1 = volumeId;
  m49_.Data.Stage = stage;
  Send(m49_);
}

void RequestSender::SendMessage108(uint32_t value, std::optional<float> first, std::optional<float> second) {
  m108_.Data.Field1 = value;
  // The two values cross over: first = 1 and second = 2 give Field2 = 2 and Field3 = 1. Each is
  // cleared on its own when absent.
  SetOptional(m108_.Data.Field2, second);
  SetOptional(m108_.Data.Field3, first);
  Send(m108_);
}

void RequestSender::SendMessage111(uint32_t value) {
  m111_.Data.Field1 = value;
  Send(m111_);
}

void RequestSender::SendMessage128(uint64_t value, Vector3 origin, Vector3 direction, uint32_t itemValue) {
  m128_.Data.Field1 = value;
  m128_.Data.Field2 = PairB(origin, direction);
  // The direction is sent twice, as given in the pair and again as the Euler angles of a rotation
  // looking along it. Both must come from the same argument to agree.
  m128_.Data.Field3 = V(Quaternion::LookRotation(direction).eulerAngles());
  m128_.Data.Field4 = itemValue;
  Send(m128_);
}

void RequestSender::SendMessage131(uint64_t objectId, Quaternion rotation, Vector3 position, int state,
                                   std::optional<net::BattleData9> hit, std::optional<net::BattleData14> kind) {
  m131_.Data.ObjectId = objectId;
  m131_.Data.Pose = Pose(rotation, position);
  m131_.Data.Field3 = state;
  m131_.Data.Field4 = std::move(hit);
  m131_.Data.Field5 = std::move(kind);
  Send(m131_);
}

void RequestSender::SendMessage139(uint16_t slotId) {
  m139_.Data.SlotId = slotId;
  Send(m139_);
}

void RequestSender::SendMessage159(uint8_t first, int kind, uint8_t third) {
  net::BattleMessage159 m;
  m.Data.Field1 = first;
  m.Data.Field2 = kind;
  m.Data.Field3 = third;
  Send(m);
}

void RequestSender::SendMessage160(uint64_t objectId, Vector3 position, Quaternion rotation, int kind) {
  net::BattleMessage160 m;
  m.Data.ObjectId = objectId;
  m.Data.Position = V(position);
  m.Data.Rotation = Q(rotation);
  m.Data.Field4 = kind;
  Send(m);
}

void RequestSender::SendMessage164(uint64_t objectId) {
  net::BattleMessage164 m;
  m.Data.ObjectId = objectId;
  Send(m);
}

void RequestSender::SendMessage183(uint64_t objectId, Vector3 a, Vector3 b, Vector3 c) {
  m183_.Data.ObjectId = objectId;
  m183_.Data.Field2 = V(c);
  // The first two vectors are paired in reverse and the third travels alone, so a, b, c arrive as
  // the pair (b, a) and the single vector c.
  m183_.Data.Field3 = PairC(b, a);
  Send(m183_);
}

void RequestSender::SendMessage185(uint64_t objectId) {
  net::BattleMessage185 m;
  m.Data.ObjectId = objectId;
  Send(m);
}

void RequestSender::SendMessage202(uint64_t objectId, Vector3 a, Vector3 b, Vector3 c) {
  m202_.Data.ObjectId = objectId;
  // Here the first and third vectors form the pair, in order, and the middle one goes alone into
  // Field3. This differs from message 183, which pairs the first two.
  m202_.Data.Field2 = PairB(a, c);
  m202_.Data.Field3 = V(b);
  Send(m202_);
}

void RequestSender::SendMessage211(uint64_t objectId, uint32_t number, Vector3 a, Vector3 b) {
  net::BattleMessage211 m;
  m.Data.Field1 = objectId;
  m.Data.Field2 = number;
  m.Data.Field3 = PairC(b, a);
  Send(m);
}

void RequestSender::SendMessage352(uint64_t id, Vector3 a, Vector3 b) {
  net::BattleMessage352 m;
  m.Data.Field1 = id;
  m.Data.Field2 = PairC(b, a);
  // This field is the same on every send; no argument reaches it.
  m.Data.Field3 = 1;
  Send(m);
}

void RequestSender::SendMessage354(uint64_t id) {
  net::BattleMessage354 m;
  m.Data.Field1 = id;
  Send(m);
}

// The temporary lives until the Send call returns, which is long enough for the reference Send
// passes on.
void RequestSender::SendMessage402() { Send(net::BattleMessage402()); }

void RequestSender::SendMessage404(uint64_t id, uint32_t value) {
  net::BattleMessage404 m;
  m.Data.Field1 = id;
  m.Data.Field2 = value;
  Send(m);
}

void RequestSender::SendMessage453(uint32_t value, Vector3 v) {
  m453_.Data.Field1 = value;
  m453_.Data.Field2 = V(v);
  Send(m453_);
}

void RequestSender::SendMessage657(uint64_t objectId) {
  m657_.Data.ObjectId = objectId;
  Send(m657_);
}

void RequestSender::SendMessage1011(float value) {
  net::BattleMessage1011 m;
  m.Data.Field1 = value;
  Send(m);
}

// ---------------------------------------------------------------- ids with vectors and poses

void RequestSender::SendMessage88(uint64_t objectId, Vector3 v, const std::vector<CharacterEntry>& characters) {
  m88_.Data.ObjectId = objectId;
  m88_.Data.Field2 = V(v);
  m88_.Data.Characters = Characters(characters);
  Send(m88_);
}

void RequestSender::SendMessage101(uint32_t value, float first, float second,
                                   const std::vector<CharacterEntry>& characters) {
  m101_.Data.Field1 = value;
  // The floats cross over: first goes to Field3 and second to Field2.
  m101_.Data.Field3 = first;
  m101_.Data.Field2 = second;
  m101_.Data.Characters = Characters(characters);
  Send(m101_);
}

void RequestSender::SendMessage162(Quaternion rotation, Vector3 a, Vector3 b, const engine::Bounds& bounds, int code,
                                   uint64_t objectId, uint32_t value) {
  net::BattleMessage162 m;
  m.Data.ObjectId = objectId;
  m.Data.Field2 = value;
  m.Data.Field3 = V(a);
  m.Data.Field4 = Q(rotation);
  m.Data.Field5 = V(b);
  // The bounds are split over two fields, both taken from the same box, so the pair describes one
  // volume.
  m.Data.BoundsCenter = V(bounds.center);
  m.Data.BoundsExtents = V(bounds.extents);
  m.Data.Field8 = code;
  Send(m);
}

void RequestSender::SendMessage179(uint64_t objectId, Vector3 a, Vector3 b, Vector3 c) {
  net::BattleMessage179 m;
  m.Data.ObjectId = objectId;
  m.Data.Field3 = PairC(b, a);
  m.Data.Field2 = V(c);
  Send(m);
}

void RequestSender::SendMessage200(uint64_t objectId, Vector3 a, Vector3 b, Vector3 c) {
  net::BattleMessage200 m;
  m.Data.ObjectId = objectId;
  m.Data.Field3 = PairB(a, c);
  m.Data.Field4 = V(b);  // Field2 keeps its 0
  Send(m);
}

void RequestSender::SendMessage213(uint64_t value) {
  net::BattleMessage213 m;
  m.Data.Field1 = value;  // the pair stays zero
  Send(m);
}

void RequestSender::SendMessage215(uint64_t value, const Ids& ids, Vector3 a, Vector3 b) {
  net::BattleMessage215 m;
  m.Data.Field1 = value;
  m.Data.Field2 = PairC(b, a);
  m.Data.Field3 = IdList(ids);  // written also when empty
  Send(m);
}

void RequestSender::SendMessage340(uint64_t objectId, Vector3 a, Vector3 b, Vector3 c) {
  net::BattleMessage340 m;
  m.Data.ObjectId = objectId;
  m.Data.Field3 = PairC(b, a);
  m.Data.Field4 = V(c);  // Field2 keeps its 0
  Send(m);
}

void RequestSender::SendMessage342(uint64_t objectId, Vector3 a, Vector3 b, Vector3 c) {
  net::BattleMessage342 m;
  m.Data.ObjectId = objectId;
  // The pair is the third vector and then the first, with the middle one alone: a, b, c arrive as
  // (c, a) and b. Message 340 takes the same arguments but sends (b, a) and c.
  m.Data.Field2 = PairC(c, a);
  m.Data.Field3 = V(b);
  Send(m);
}

void RequestSender::SendMessage344(uint64_t objectId, const Ids& ids, Vector3 a, Vector3 b, Vector3 c) {
  net::BattleMessage344 m;
  m.Data.ObjectId = objectId;
  m.Data.Field2 = PairC(b, a);
  m.Data.Field3 = V(c);
  SetIds(m.Data.Field4, ids);
  Send(m);
}

void RequestSender::SendMessage360(uint32_t slotId, const Ids& ids, std::optional<uint64_t> objectId,
                                   const net::NetPoseDelta& change, int code) {
  m360_.Data.SlotId = slotId;
  SetIds(m360_.Data.Field2, ids);
  if (objectId) {
    m360_.Data.ObjectId = net::NetU64(*objectId);
  } else {
    m360_.Data.ObjectId.reset();
  }
  // The change's first value goes out twice, here and inside the full copy in Field6. Taking both
  // from the same argument keeps them equal.
  m360_.Data.Field4 = change.Field1;
  m360_.Data.Field5 = code;
  m360_.Data.Field6 = change;
  Send(m360_);
}

void RequestSender::SendMessage380(uint32_t a, uint32_t b, int code, uint32_t d, std::optional<Vector3> first,
                                   std::optional<Vector3> second, std::optional<Vector3> third,
                                   std::optional<Vector3> fourth) {
  m380_.Data.Field1 = a;
  m380_.Data.Field2 = b;
  m380_.Data.Field3 = d;
  m380_.Data.Field4 = code;
  // A pair is sent only when both of its vectors are given; first without second clears Field5
  // just as giving neither does. The two pairs are independent of each other.
  if (first && second) {
    m380_.Data.Field5 = PairA(*first, *second);
  } else {
    m380_.Data.Field5.reset();
  }
  if (third && fourth) {
    // This pair is reversed, unlike the one above: third = (1, 0, 0) and fourth = (0, 1, 0) are
    // sent as (0, 1, 0), then (1, 0, 0).
    m380_.Data.Field6 = PairC(*fourth, *third);
  } else {
    m380_.Data.Field6.reset();
  }
  Send(m380_);
}

void RequestSender::SendMessage431(uint64_t objectId, Vector3 a, Vector3 b, Vector3 c) {
  m431_.Data.Field1 = ObjectVectors(objectId, a, b, c);
  Send(m431_);
}

void RequestSender::SendMessage433(uint64_t objectId, Vector3 a, Vector3 b, Vector3 c) {
  m433_.Data.Field1 = ObjectVectors(objectId, a, b, c);
  Send(m433_);
}

void RequestSender::SendMessage436(uint64_t objectId, Vector3 a, Vector3 b, Vector3 c) {
  m436_.Data.Field1 = ObjectVectors(objectId, a, b, c);
  Send(m436_);
}

void RequestSender::SendMessage438(uint64_t objectId, Vector3 a, Vector3 b, Vector3 c, const Ids& ids) {
  m438_.Data.Field1 = ObjectVectors(objectId, a, b, c);
  // The ids sit outside the shared record, so they are set separately, and an empty list clears
  // those of the last send.
  SetIds(m438_.Data.Field2, ids);
  Send(m438_);
}

void RequestSender::SendMessage465(uint64_t objectId, Vector3 position, Quaternion rotation) {
  m465_.Data.ObjectId = objectId;
  m465_.Data.Pose = Pose(rotation, position);
  Send(m465_);
}

void RequestSender::SendMessage493(Vector3 point) {
  net::BattleMessage493 m;
  m.Data.Point = V(point);
  Send(m);
}

// ---------------------------------------------------------------- single values and items

void RequestSender::SendMessage55(int code, std::optional<Vector3> v, std::optional<float> f) {
  m55_.Data.Field1 = code;
  SetVectorFloats(m55_.Data.Field2, m55_.Data.Field3, m55_.Data.Field4, v);
  SetOptional(m55_.Data.Field5, f);
  Send(m55_);
}

void RequestSender::SendMessage86(uint64_t objectId) {
  m86_.Data.ObjectId = objectId;
  Send(m86_);
}

void RequestSender::SendMessage105(uint32_t value) {
  m105_.Data.Field1 = value;
  Send(m105_);
}

void RequestSender::SendActionState(uint32_t actionCode, float f, float g) {
  m193_.Data.ActionCode = actionCode;
  m193_.Data.Field2 = f;
  m193_.Data.Field3 = g;
  Send(m193_);
}

// Uses the same kept message as SendActionState, with x as the first float and y as the second.
void RequestSender::SendActionStateVec(uint32_t actionCode, engine::Vector2 v) { SendActionState(actionCode, v.x, v.y); }

void RequestSender::SendMessage226(uint32_t slotId, uint32_t value, uint8_t characterId, int code) {
  m226_.Data.SlotId = slotId;
  m226_.Data.Field2 = value;
  m226_.Data.CharacterId = characterId;
  m226_.Data.Field4 = code;
  Send(m226_);
}

void RequestSender::SendItemState(uint16_t slotId, int first, int second) {
  m228_.Data.SlotId = slotId;
  m228_.Data.Field2 = first;
  m228_.Data.Field3 = second;
  Send(m228_);
}

void RequestSender::SendMessage370(int code) {
  m370_.Data.Field1 = code;
  Send(m370_);
}

void RequestSender::SendMessage400(uint32_t slotId, uint64_t objectId) {
  net::BattleMessage400 m;
  m.Data.ObjectId = objectId;
  m.Data.SlotId = slotId;
  Send(m);
}

void RequestSender::SendMessage411(int kind, int phase, uint32_t slotId) {
  // The parameter order is not the field order: phase is the second argument but goes into the
  // third field, after the slot id.
  m411_.Data.Field1 = kind;
  m411_.Data.SlotId = slotId;
  m411_.Data.Field3 = phase;
  Send(m411_);
}

void RequestSender::SendMessage460(int bodyMode) {
  m460_.Data.BodyMode = bodyMode;
  Send(m460_);
}

void RequestSender::SendMessage463(uint32_t value, const net::NetArgLists& args) {
  m463_.Data.Field1 = value;
  m463_.Data.Field2 = args;
  Send(m463_);
}

void RequestSender::SendMessage508(uint16_t slotId) {
  m508_.Data.SlotId = slotId;
  Send(m508_);
}

void RequestSender::SendMessage510(uint16_t slotId) {
  m510_.Data.SlotId = slotId;
  Send(m510_);
}

void RequestSender::SendMessage520(bool flag) {
  m520_.Data.Field1 = flag;
  Send(m520_);
}

void RequestSender::SendMessage531(uint16_t slotId, bool flag) {
  m531_.Data.SlotId = slotId;
  m531_.Data.Field2 = flag;
  Send(m531_);
}

void RequestSender::SendSingleInt(int code) {
  m653_.Data.Field1 = code;
  Send(m653_);
}

void RequestSender::SendMessage670(int argument) {
  net::BattleMessage670 m;
  // The sum is narrowed to a byte. Arguments from -104 to 151 map one to one onto 0 to 255, so 0
  // is sent as 104 and 151 as 255; beyond that range the result wraps modulo 256, and 152 is sent
  // as 0.
  m.Data.Field1 = static_cast<uint8_t>(argument + 104);
  Send(m);
}

void RequestSender::SendMessage2045(int code) {
  m2045_.Data.Field1 = code;
  Send(m2045_);
}

// ---------------------------------------------------------------- without fields

void RequestSender::SendMessage97() { Send(m97_); }
void RequestSender::SendMessage104() { Send(m104_); }
void RequestSender::SendMessage348() { Send(net::BattleMessage348()); }
void RequestSender::SendMessage350() { Send(net::BattleMessage350()); }
void RequestSender::SendMessage659() { Send(m659_); }
void RequestSender::SendMessage665() { Send(m665_); }

void RequestSender::SendMessage1007() {
  // Needs its own null check because it uses the channel set directly, outside Send. The heartbeat
  // is switched on before the message is handed over, so it is already enabled for this channel
  // when the message goes out.
  if (channels_) channels_->EnableHeartbeat(Channel, true);
  Send(net::BattleMessage1007());
}

void RequestSender::SendMessage2030() { Send(m2030_); }
void RequestSender::SendMessage1000045() { Send(m1000045_); }
void RequestSender::SendMessage1000046() { Send(m1000046_); }

// ---------------------------------------------------------------- object and item requests

void RequestSender::SendMessage90(uint64_t objectId, Vector3 position, Vector3 euler) {
  m90_.Data.ObjectId = objectId;
  m90_.Data.Placement = PairA(position, euler);
  Send(m90_);
}

void RequestSender::SendMessage92(uint64_t objectId, const std::array<std::optional<float>, 7>& values) {
  m92_.Data.ObjectId = objectId;
  SetOptional(m92_.Data.Field2, values[0]);
  SetOptional(m92_.Data.Field3, values[1]);
  SetOptional(m92_.Data.Field4, values[2]);
  SetOptional(m92_.Data.Field5, values[3]);
  // The caller gives the rotation as y, x, z; the message carries x, y, z.
  SetOptional(m92_.Data.Field6, values[5]);
  // Example: values[4] = 90, values[5] = 10 and values[6] = 0 are sent as Field6 = 10, Field7 = 90
  // and Field8 = 0. The first four values keep their order.
  SetOptional(m92_.Data.Field7, values[4]);
  SetOptional(m92_.Data.Field8, values[6]);
  Send(m92_);
}

void RequestSender::SendMessage94(uint64_t objectId) {
  m94_.Data.ObjectId = objectId;
  Send(m94_);
}

void RequestSender::SendMessage136(Vector3 origin, const std::vector<std::pair<uint8_t, Vector3>>& reached) {
  net::BattleMessage136 m;
  m.Data.Origin = V(origin);
  // References are required here: the loop fills the message's own arrays, and copies would leave
  // them empty.
  auto& bones = m.Data.BonePositions.MutableItems();
  auto& ids = m.Data.CharacterIds.MutableItems();
  bones.reserve(reached.size());
  ids.reserve(reached.size());
  // The two arrays are parallel: element i of both belongs to the same reached entry. Appending to
  // both in one pass keeps their lengths equal and their order matched. A character reached twice
  // appears twice, and an empty list sends two empty arrays.
  for (const auto& [id, bone] : reached) {
    bones.push_back(V(bone));
    ids.emplace_back(id);
  }
  Send(m);
}

void RequestSender::SendMessage166(uint64_t objectId) {
  net::BattleMessage166 m;
  m.Data.ObjectId = objectId;
  Send(m);
}

void RequestSender::SendMessage167(Vector3 position, uint64_t objectId) {
  net::BattleMessage167 m;
  m.Data.ObjectId = objectId;
  m.Data.Position = V(position);
  Send(m);
}

void RequestSender::SendMessage372(uint32_t value, uint64_t objectId, const net::NetPoseDelta& change, int kind) {
  m372_.Data.Field1 = value;
  m372_.Data.ObjectId = objectId;
  m372_.Data.Field3 = kind;
  m372_.Data.Field4 = change;
  Send(m372_);
}

void RequestSender::SendMessage374(uint32_t slotId, uint64_t objectId) {
  m374_.Data.SlotId = slotId;
  m374_.Data.ObjectId = objectId;
  Send(m374_);
}

void RequestSender::SendMessage550(Vector3 position, Quaternion rotation) {
  m550_.Data.Pose = Pose(rotation, position);
  Send(m550_);
}

void RequestSender::SendMessage182(uint64_t objectId, Vector3 position) {
  net::BattleMessage182 m;
  m.Data.ObjectId = objectId;
  m.Data.Position = V(position);
  Send(m);
}

// ---------------------------------------------------------------- login, match flow, link

void RequestSender::SendMessage1005(uint64_t value, const std::string& text) {
  const LoginSources& sources = Sources();
  net::BattleMessage1005 m;
  // Each callback may be unset and is tested before it is called. Without this one the field is
  // sent as 0.
  m.Data.Field1 = sources.connectionValue ? sources.connectionValue() : 0;
  m.Data.Field2 = value;
  // The caller's text wins whenever it is not empty. The lobby text is asked for only when the
  // text is empty and a source is installed; with neither, an empty text is sent.
  m.Data.Field3 = text.empty() && sources.lobbyText ? sources.lobbyText() : text;
  // Without a source the client info keeps the state a new message gives it, which works because
  // this message is a local.
  if (sources.clientInfo) m.Data.ClientInfo = sources.clientInfo();
  Send(m);
}

void RequestSender::SendMessage600(int kind) {
  m600_.Data.Field1 = kind;
  Send(m600_);
}

void RequestSender::SendMessage640(uint32_t value, Vector3 a, Vector3 b, int kind) {
  m640_.Data.Field1 = value;
  m640_.Data.Field2 = PairC(b, a);
  m640_.Data.Field3 = net::NetEnum<net::NetU8>(kind);
  Send(m640_);
}

void RequestSender::SendMessage1197() { Send(net::BattleMessage1197()); }
void RequestSender::SendMessage1003() { Send(m1003_); }
void RequestSender::SendMessage1004() { Send(m1004_); }

void RequestSender::SendMessage2032(const std::string& text) {
  // The text is sent as given, even when empty; the lobby fallback of the login message does not
  // apply here.
  m2032_.Data.Field1 = text;
  Send(m2032_);
}

}  // namespace kestrel::battle
