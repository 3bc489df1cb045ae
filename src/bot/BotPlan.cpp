/*
 * Turns the JSON text of a bot plan into a BotPlan, or into one message that says where the plan
 * is wrong. LoadBotPlan reads the file up to a size limit and hands the text to ParseBotPlan,
 * which checks the top level and runs ParseStep on the steps in order. The small readers (Number,
 * Whole, Numbers, Stick, Text) check type and range and report through Fail, which throws a
 * PlanError. ParseBotPlan catches that, so callers get an empty optional and the text in error.
 * Parsing stops at the first failure and no partial plan comes out. The kKinds table ties step
 * names to kinds and to the fields they accept, and StepKindName reads it the other way round.
 */
#include "bot/BotPlan.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace kestrel::bot {

namespace {

using Json = nlohmann::json;

constexpr size_t kMaxSteps = 1000;
// 1 << 20 is 1048576 bytes. LoadBotPlan's message spells this out as "1 MiB", so the two must
// change together.
constexpr size_t kMaxFileBytes = 1 << 20;
// Bounds the "seconds" field of a step; the other timed fields carry their own limits where they
// are read.
constexpr float kMaxSeconds = 3600;

// One row of the step table. An initializer_list only points at its elements: they live as long as
// the table because the rows are brace-initialized in place as aggregates. With a constructor that
// takes the list, fields would be left dangling.
struct KindInfo {
  const char* name;
  StepKind kind;
  std::initializer_list<const char*> fields;  // besides "do" and "seconds"
};

// Searched by name in ParseStep and by kind in StepKindName, so both must stay unique. Listing a
// field here only gets it past the unknown-field check; storing its value takes a read in
// ParseStep's switch as well.
const KindInfo kKinds[] = {
    {"wait", StepKind::Wait, {"until"}},
    {"walk", StepKind::Walk, {"move", "to", "radius", "mode", "by"}},
    {"turn", StepKind::Turn, {"yaw", "pitch"}},
    {"aim", StepKind::Aim, {"at", "tolerance", "sight", "by", "along"}},
    {"fire", StepKind::Fire, {"bursts", "burst", "pause", "until", "by", "along"}},
    {"reload", StepKind::Reload, {"until", "along"}},
    {"switch", StepKind::Switch, {"slot", "sight"}},
    {"throw", StepKind::Throw, {"hold"}},
    {"crouch", StepKind::Crouch, {"mode", "midway"}},
    {"stand", StepKind::Stand, {"midway"}},
    {"jump", StepKind::Jump, {"mode", "move"}},
    {"lean", StepKind::Lean, {"side"}},
    {"interact", StepKind::Interact, {"hold"}},
    {"place", StepKind::Place, {"hold", "requires"}},
    {"climb", StepKind::Climb, {"hold"}},
    {"takeback", StepKind::TakeBack, {"hold", "requires"}},
    {"rope", StepKind::Rope, {}},
    {"window", StepKind::Window, {"move"}},
    {"flip", StepKind::Flip, {"move", "hold"}},
    {"drone", StepKind::Drone, {"hold", "move", "drive", "hop", "rehop", "scan", "crouch", "prone", "lean", "sprint", "yaw",
                                  "pitch"}},
    {"camera", StepKind::Camera, {"yaw", "pitch", "pan"}},
    {"lob", StepKind::Lob, {"hold", "drag"}},
    {"objective", StepKind::Objective, {"radius"}},
    {"prone", StepKind::Prone, {"mode", "midway"}},
    {"strike", StepKind::Strike, {}},
    {"board", StepKind::Board, {"hold"}},
    {"charge", StepKind::Charge, {"hold"}},
    {"shield", StepKind::Shield, {"hold"}},
    {"primed", StepKind::Primed, {"hold"}},
    {"brace", StepKind::Brace, {"hold"}},
    {"wire", StepKind::Wire, {"hold"}},
    {"quick", StepKind::QuickUse, {"hold"}},
    {"swing", StepKind::Swing, {"hold"}},
    {"plant", StepKind::Plant, {"hold"}},
    {"setoff", StepKind::SetOff, {"hold"}},
    {"scope", StepKind::Scope, {"scoped"}},
    {"supply", StepKind::Supply, {"hold"}},
    {"mount", StepKind::Mount, {"hold"}},
    {"interceptor", StepKind::Interceptor, {"hold"}},
    {"operate", StepKind::Operate, {"hold"}},
    {"leave", StepKind::Leave, {"hold"}},
    {"surface", StepKind::Surface, {"hold"}},
    {"drop", StepKind::Drop, {}},
    {"remote", StepKind::Remote, {}},
    {"fetch", StepKind::Fetch, {}},
    {"revive", StepKind::Revive, {"release"}},
    {"twosided", StepKind::TwoSided, {"hold"}},
    {"work", StepKind::Work, {}},
    {"break", StepKind::Break, {}},
    {"extra", StepKind::Extra, {"hold", "keep", "mode"}},
    {"panel", StepKind::Panel, {}},
    {"mark", StepKind::Mark, {}},
    {"contact", StepKind::Contact, {}},
};

// A failure with its place in the plan.
struct PlanError {
  std::string text;
};

// Marked noreturn because callers go on as if the check had held, and Text ends in a call to it
// without a return of its own.
[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw PlanError{where + ": " + what}; }

float Number(const Json& v, const std::string& where, float low, float high) {
  if (!v.is_number()) Fail(where, "must be a number");
  // The range is tested on the double, before narrowing: a value such as 1e300 does not fit a
  // float and must be refused before the cast.
  const double d = v.get<double>();
  // NaN compares false against both bounds, so it needs the isfinite test to be caught.
  if (!std::isfinite(d) || d < low || d > high) {
    std::ostringstream range;
    range << "must be between " << low << " and " << high;
    Fail(where, range.str());
  }
  return static_cast<float>(d);
}

int Whole(const Json& v, const std::string& where, int low, int high) {
  // The JSON library keeps 2 and 2.0 apart, so 2.0 is refused here although its value is whole.
  if (!v.is_number_integer()) Fail(where, "must be a whole number");
  // Compared as long long so that a large input cannot wrap into the range: 4294967297 cut down to
  // 32 bits would read as 1.
  const long long n = v.get<long long>();
  if (n < low || n > high) Fail(where, "must be between " + std::to_string(low) + " and " + std::to_string(high));
  return static_cast<int>(n);
}

// Reads exactly count numbers, each from -limit to limit. A bad element is reported under the name
// of the whole list, without its position.
std::vector<float> Numbers(const Json& v, const std::string& where, size_t count, float limit) {
  if (!v.is_array() || v.size() != count) Fail(where, "must be a list of " + std::to_string(count) + " numbers");
  std::vector<float> out;
  for (size_t i = 0; i < count; ++i) out.push_back(Number(v[i], where, -limit, limit));
  return out;
}

// A stick direction: two numbers, at most 1 long.
engine::Vector2 Stick(const Json& v, const std::string& where) {
  const auto n = Numbers(v, where, 2, 1);
  const engine::Vector2 move{n[0], n[1]};
  // The length is tested as well as the two parts: [0.8, 0.8] passes Numbers but is about 1.13
  // long and fails. The extra 0.001 leaves room for rounded diagonals, such as [0.7072, 0.7072] at
  // about 1.0001.
  if (move.magnitude() > 1.001f) Fail(where, "must be at most 1 long");
  return move;
}

// Returns the text only if it is one of allowed, compared exactly and with case. Callers that
// allow a single word therefore use the call as a check and turn the accepted word into a flag.
std::string Text(const Json& v, const std::string& where, std::initializer_list<const char*> allowed) {
  if (!v.is_string()) Fail(where, "must be a text");
  const std::string s = v.get<std::string>();
  for (const char* a : allowed) {
    if (s == a) return s;
  }
  // Joins the choices for the message, giving for example "left, right, none".
  std::string list;
  for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + a;
  Fail(where, "'" + s + "' is none of " + list);
}

// Works in a fixed order: find the kind, refuse fields that the kind does not list, read the
// fields common to several kinds, then read the kind's own in the switch. The switch relies on the
// field check having run. index counts from 0 and messages count from 1, so index 2 is reported as
// "step 3".
BotStep ParseStep(const Json& j, size_t index) {
  const std::string at = "step " + std::to_string(index + 1);
  if (!j.is_object()) Fail(at, "must be an object");
  if (!j.contains("do")) Fail(at, "has no \"do\"");
  if (!j["do"].is_string()) Fail(at + " \"do\"", "must be a text");
  const std::string name = j["do"].get<std::string>();
  const KindInfo* info = nullptr;
  for (const KindInfo& k : kKinds) {
    if (name == k.name) info = &k;
  }
  if (!info) Fail(at, "\"do\": '" + name + "' is no step kind");
  const std::string where = at + " (" + name + ")";
  std::set<std::string> known{"do", "seconds"};
  for (const char* f : info->fields) known.insert(f);
  // Refuses misspelled fields, and fields that belong to another kind, such as "radius" on a turn,
  // instead of silently ignoring them.
  for (const auto& [key, value] : j.items()) {
    if (!known.contains(key)) Fail(where, "unknown field \"" + key + "\"");
  }
  // Builds the place of a field for messages, for example: step 3 (walk) "radius".
  auto field = [&](const char* key) { return where + " \"" + key + "\""; };

  // Members that the step does not mention keep the defaults BotStep gives them.
  BotStep s;
  s.kind = info->kind;
  // A step without a bound gets one, so that a condition that never holds cannot stall the plan.
  s.seconds = j.contains("seconds") ? Number(j["seconds"], field("seconds"), 0, kMaxSeconds) : 5.0f;
  // Read before the switch because the Fire case tests s.along. The table decides which kinds may
  // carry it.
  if (j.contains("along")) {
    if (!j["along"].is_boolean()) Fail(field("along"), "must be true or false");
    s.along = j["along"].get<bool>();
  }
  switch (s.kind) {
    case StepKind::Wait:
      if (j.contains("until")) s.untilRound = Text(j["until"], field("until"), {"round"}) == "round";
      break;
    case StepKind::Walk:
      if (j.contains("move") && j.contains("to")) Fail(where, "takes \"move\" or \"to\", not both");
      if (j.contains("move")) s.move = Stick(j["move"], field("move"));
      if (j.contains("to")) {
        const auto v = Numbers(j["to"], field("to"), 2, 100000);
        s.to = engine::Vector2{v[0], v[1]};
      }
      if (j.contains("radius")) s.radius = Number(j["radius"], field("radius"), 0.05f, 100);
      if (j.contains("mode")) {
        const std::string m = Text(j["mode"], field("mode"), {"run", "sprint", "quiet"});
        s.mode = m == "sprint" ? MoveMode::Sprint : m == "quiet" ? MoveMode::Quiet : MoveMode::Run;
      }
      if (j.contains("by")) {
        // Depends on "to" having been read above, since s.to shows whether a target point was
        // given.
        if (s.to) Fail(where, "walks \"by\" the screen's stick only at a \"move\"");
        s.by = Text(j["by"], field("by"), {"stick", "lock"}) == "lock" ? WalkBy::RunLock : WalkBy::Stick;
      }
      break;
    case StepKind::Turn:
      if (j.contains("yaw")) s.yaw = Number(j["yaw"], field("yaw"), -3600, 3600);
      if (j.contains("pitch")) s.pitch = Number(j["pitch"], field("pitch"), -89, 89);
      break;
    case StepKind::Aim: {
      if (!j.contains("at")) Fail(where, "has no \"at\"");
      // "at" takes two forms: the text "enemy" or a list of three numbers. Any other type ends in
      // the list error from Numbers.
      if (j["at"].is_string()) {
        if (j["at"].get<std::string>() != "enemy") Fail(field("at"), "must be a point or \"enemy\"");
        s.atEnemy = true;
      } else {
        const auto v = Numbers(j["at"], field("at"), 3, 100000);
        s.at = {v[0], v[1], v[2]};
      }
      if (j.contains("tolerance")) s.tolerance = Number(j["tolerance"], field("tolerance"), 0.1f, 90);
      if (j.contains("sight")) {
        if (!j["sight"].is_boolean()) Fail(field("sight"), "must be true or false");
        s.sight = j["sight"].get<bool>();
      }
      if (j.contains("by")) s.sightByTap = Text(j["by"], field("by"), {"tap"}) == "tap";
      break;
    }
    case StepKind::Fire:
      if (j.contains("bursts")) s.bursts = Whole(j["bursts"], field("bursts"), 1, 1000);
      if (j.contains("burst")) s.burst = Number(j["burst"], field("burst"), 0.02f, 60);
      if (j.contains("pause")) s.pause = Number(j["pause"], field("pause"), 0, 60);
      if (j.contains("until")) s.untilEmpty = Text(j["until"], field("until"), {"empty"}) == "empty";
      // The mouse cannot be named here, so a fire step that gives "by" and also sets "along" to
      // true fails the check below.
      if (j.contains("by"))
        s.fireBy = Text(j["by"], field("by"), {"button", "side"}) == "side" ? FireBy::Side : FireBy::Button;
      // A finger on the screen's fire button is the one the later steps' buttons need.
      if (s.along && s.fireBy != FireBy::Mouse) Fail(where, "fires \"along\" the next steps only with the mouse");
      break;
    case StepKind::Revive:
      if (j.contains("release")) {
        if (!j["release"].is_boolean()) Fail(field("release"), "must be true or false");
        s.release = j["release"].get<bool>();
      }
      break;
    case StepKind::Reload:
      if (j.contains("until")) s.untilFull = Text(j["until"], field("until"), {"full"}) == "full";
      break;
    case StepKind::Switch:
      if (!j.contains("slot")) Fail(where, "has no \"slot\"");
      s.slot = Whole(j["slot"], field("slot"), 1, 2);
      if (j.contains("sight")) {
        if (!j["sight"].is_boolean()) Fail(field("sight"), "must be true or false");
        s.sight = j["sight"].get<bool>();
      }
      break;
    case StepKind::Lob:
      if (j.contains("drag")) {
        const auto n = Numbers(j["drag"], field("drag"), 2, 400);
        s.drag = engine::Vector2{n[0], n[1]};
      }
      // Continues into the shared block to read "hold", which a lob takes as well as "drag".
      [[fallthrough]];
    case StepKind::Throw:
    case StepKind::Board:
    case StepKind::Charge:
    case StepKind::Shield:
    case StepKind::Primed:
    case StepKind::Brace:
    case StepKind::Wire:
    case StepKind::QuickUse:
    case StepKind::Plant:
    case StepKind::SetOff:
    case StepKind::Supply:
    case StepKind::Interceptor:
    case StepKind::Surface:
    case StepKind::TwoSided:
    case StepKind::Mount:
    case StepKind::Operate:
    case StepKind::Leave:
    case StepKind::Interact:
    case StepKind::Place:
    case StepKind::Climb:
    case StepKind::TakeBack:
      if (j.contains("hold")) s.hold = Number(j["hold"], field("hold"), 0.02f, 60);
      // The block is shared, but only the place and takeback rows list "requires"; on the other
      // kinds the field check has already refused it.
      if (j.contains("requires")) s.requiresDevice = Text(j["requires"], field("requires"), {"device"}) == "device";
      break;
    case StepKind::Flip:
      if (j.contains("hold")) s.hold = Number(j["hold"], field("hold"), 0.02f, 60);
      // A flip shares the reading of "move" with the window step below.
      [[fallthrough]];
    case StepKind::Window:
      if (j.contains("move")) s.move = Stick(j["move"], field("move"));
      break;
    case StepKind::Stand:
    case StepKind::Crouch:
    case StepKind::Prone:
    case StepKind::Jump:
      if (j.contains("midway")) {
        if (!j["midway"].is_boolean()) Fail(field("midway"), "must be true or false");
        s.midway = j["midway"].get<bool>();
      }
      // Pressed on the run: sprinting forward until the key goes down (the stand step names no mode).
      if (j.contains("mode")) {
        // Called only for its check: it throws on anything but "sprint", so the mode can be set
        // without looking at the result.
        Text(j["mode"], field("mode"), {"sprint"});
        s.mode = MoveMode::Sprint;
      }
      if (s.kind == StepKind::Jump && j.contains("move")) {
        s.move = Stick(j["move"], field("move"));
        // Records that a direction was given at all, which s.move alone could not tell for a
        // "move" of [0, 0].
        s.approach = true;
      }
      break;
    case StepKind::Drone:
      if (j.contains("hold")) s.hold = Number(j["hold"], field("hold"), 0.02f, 60);
      if (j.contains("move")) s.move = Stick(j["move"], field("move"));
      if (j.contains("drive")) s.drive = Number(j["drive"], field("drive"), 0, 60);
      if (j.contains("hop")) s.hop = Number(j["hop"], field("hop"), 0, 60);
      if (j.contains("rehop")) {
        s.rehop = Number(j["rehop"], field("rehop"), 0, 60);
        // Needs "hop" to be read first. The second tap must be strictly later: with a hop at 2, a
        // rehop at 2 fails and one at 2.5 passes.
        if (!s.hop || *s.rehop <= *s.hop) Fail(field("rehop"), "must come after a \"hop\"");
      }
      if (j.contains("scan")) s.scan = Number(j["scan"], field("scan"), 0, 60);
      if (j.contains("crouch")) s.duck = Number(j["crouch"], field("crouch"), 0, 60);
      if (j.contains("prone")) s.lie = Number(j["prone"], field("prone"), 0, 60);
      if (j.contains("lean")) s.tilt = Number(j["lean"], field("lean"), 0, 60);
      if (j.contains("sprint")) s.dash = Number(j["sprint"], field("sprint"), 0, 60);
      // The car's look, turned by these degrees over the drive.
      if (j.contains("yaw")) s.yaw = Number(j["yaw"], field("yaw"), -180, 180);
      if (j.contains("pitch")) s.pitch = Number(j["pitch"], field("pitch"), -89, 89);
      // A tap past the drive never comes: the car is left first.
      for (const auto& [name, at] :
           {std::pair{"hop", s.hop}, std::pair{"rehop", s.rehop}, std::pair{"scan", s.scan},
            std::pair{"crouch", s.duck}, std::pair{"prone", s.lie}, std::pair{"lean", s.tilt},
            std::pair{"sprint", s.dash}}) {
        // Taps that were not given are skipped, and one exactly at the end of the drive is
        // allowed. With a drive of 3, a scan at 3 passes and one at 3.5 fails. The pairs carry the
        // plan's own field names, so s.duck is reported as "crouch". A new timed tap has to join
        // the list above to be checked.
        if (!at || *at <= s.drive) continue;
        std::ostringstream why;
        why << "lies past the \"drive\" of " << s.drive << " seconds";
        Fail(field(name), why.str());
      }
      break;
    case StepKind::Camera:
      if (j.contains("yaw")) s.yaw = Number(j["yaw"], field("yaw"), -180, 180);
      if (j.contains("pitch")) s.pitch = Number(j["pitch"], field("pitch"), -89, 89);
      // A camera's "pan" is stored in drive, the member that holds the driving time of a drone
      // step.
      if (j.contains("pan")) s.drive = Number(j["pan"], field("pan"), 0, 60);
      break;
    case StepKind::Extra:
      // The toggle is let go once the gun is in hand; with "keep", that many seconds later. With "mode":
      // "sprint" the character runs forward from before the press until the hands are back on the slot item.
      if (j.contains("keep")) s.keep = Number(j["keep"], field("keep"), 0.02f, 60);
      if (j.contains("mode")) {
        Text(j["mode"], field("mode"), {"sprint"});
        s.mode = MoveMode::Sprint;
      }
      break;
    case StepKind::Objective:
      if (j.contains("radius")) s.radius = Number(j["radius"], field("radius"), 0.05f, 100);
      break;
    case StepKind::Lean:
      if (j.contains("side")) {
        const std::string side = Text(j["side"], field("side"), {"left", "right", "none"});
        s.side = side == "left" ? LeanSide::Left : side == "right" ? LeanSide::Right : LeanSide::None;
      }
      break;
    case StepKind::Scope:
      if (j.contains("scoped")) {
        if (!j["scoped"].is_boolean()) Fail(field("scoped"), "must be true or false");
        s.scoped = j["scoped"].get<bool>();
      }
      break;
    default:
      break;
  }
  return s;
}

}  // namespace

// Gives the name a plan uses for the kind, or "?" for a kind without a row in the table, so the
// result is never null.
const char* StepKindName(StepKind kind) {
  for (const KindInfo& k : kKinds) {
    if (k.kind == kind) return k.name;
  }
  return "?";
}

// On failure error holds the message and the result is empty; on success error is left as it was,
// so test the result and not the text.
std::optional<BotPlan> ParseBotPlan(const std::string& text, std::string& error) {
  Json root;
  try {
    root = Json::parse(text);
  } catch (const Json::exception& e) {
    error = std::string("not JSON: ") + e.what();
    return std::nullopt;
  }
  try {
    if (!root.is_object()) Fail("the plan", "must be an object");
    // A misspelled key such as "jiter" is an error, not a setting that quietly keeps its default.
    for (const auto& [key, value] : root.items()) {
      if (key != "name" && key != "jitter" && key != "roundSeconds" && key != "steps")
        Fail("the plan", "unknown field \"" + key + "\"");
    }
    BotPlan plan;
    if (root.contains("name")) {
      if (!root["name"].is_string()) Fail("the plan \"name\"", "must be a text");
      plan.name = root["name"].get<std::string>();
    }
    if (root.contains("jitter")) plan.jitter = Number(root["jitter"], "the plan \"jitter\"", 0, 0.5f);
    if (root.contains("roundSeconds")) plan.roundSeconds = Number(root["roundSeconds"], "the plan \"roundSeconds\"", 1, 600);
    if (!root.contains("steps")) Fail("the plan", "has no \"steps\"");
    const Json& steps = root["steps"];
    if (!steps.is_array()) Fail("the plan \"steps\"", "must be a list");
    if (steps.empty()) Fail("the plan \"steps\"", "is empty");
    if (steps.size() > kMaxSteps) Fail("the plan \"steps\"", "has more than " + std::to_string(kMaxSteps) + " steps");
    // The first bad step throws out of the loop and drops the plan built so far.
    for (size_t i = 0; i < steps.size(); ++i) plan.steps.push_back(ParseStep(steps[i], i));
    return plan;
  } catch (const PlanError& e) {
    error = e.text;
    return std::nullopt;
  }
}

// Reads the file as raw bytes and puts the path into each failure message.
std::optional<BotPlan> LoadBotPlan(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  // The last, short read fails but still delivers bytes, hence the gcount test. A file of 5000
  // bytes gives 4096, then 904 from a failed read, then 0, which ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    // Checked after each chunk, so an oversized file is given up early, with at most 4096 bytes
    // held beyond the limit. A file of exactly 1048576 bytes still passes.
    if (text.size() > kMaxFileBytes) {
      error = path + " is larger than 1 MiB";
      return std::nullopt;
    }
  }
  std::optional<BotPlan> plan = ParseBotPlan(text, error);
  // Puts the file in front of the place, for example: plan.json: step 2 (walk) "radius": must be a
  // number.
  if (!plan) error = path + ": " + error;
  return plan;
}

}  // namespace kestrel::bot
