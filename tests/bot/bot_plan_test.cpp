// The bot's plan files: the shipped plan, one of each step kind, and bad
// files (each a clear error, no plan).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "bot/BotPlan.h"
#include "support/TempDir.h"

namespace kestrel::bot {
namespace {

TEST(BotPlan, ShippedDefaultPlanReadsAndCoversTheRoute) {
  std::string error;
  auto plan = LoadBotPlan((testing::SourceDir() / "data" / "bots" / "default.json").string(), error);
  ASSERT_TRUE(plan) << error;
  EXPECT_EQ(plan->name, "default");
  // The road the battle plays: it walks, turns, aims, fires, reloads, crouches, lies down, strikes, switches,
  // throws, climbs, throws the rope, turns head down on it and back, enters the window from it, vaults, drives
  // the scout drone and lobs the impact grenade.
  for (StepKind kind : {StepKind::Walk, StepKind::Turn, StepKind::Aim, StepKind::Fire, StepKind::Reload,
                        StepKind::Crouch, StepKind::Stand, StepKind::Switch, StepKind::Throw, StepKind::Interact,
                        StepKind::Place, StepKind::Climb, StepKind::Rope, StepKind::Flip, StepKind::Window, StepKind::Jump,
                        StepKind::Drone, StepKind::Lob, StepKind::Prone, StepKind::Strike}) {
    // Each kind has to turn up at least once; where it stands in the plan is not checked.
    bool found = false;
    for (const BotStep& s : plan->steps) found = found || s.kind == kind;
    EXPECT_TRUE(found) << StepKindName(kind);
  }
}

TEST(BotPlan, TheSecondCharactersPlanBoardsThrowsAndSetsOffItsChargeFiresItsSecondWeaponAndReloadsEarly) {
  std::string error;
  auto plan = LoadBotPlan((testing::SourceDir() / "data" / "bots" / "marten.json").string(), error);
  ASSERT_TRUE(plan) << error;
  EXPECT_EQ(plan->name, "marten");
  // Gives the index of the first step of a kind at or after `from`, or the number of steps when
  // there is none. Results are therefore compared with the size before they are used as an index.
  auto at = [&plan](StepKind kind, size_t from = 0) {
    for (size_t i = from; i < plan->steps.size(); ++i)
      if (plan->steps[i].kind == kind) return i;
    return plan->steps.size();
  };
  const size_t board = at(StepKind::Board);
  ASSERT_LT(board, plan->steps.size());
  EXPECT_LT(plan->steps[board].hold, 0.5f) << "let go while the board comes into the hands";
  // The charge's button twice: thrown, then set off.
  const size_t thrown = at(StepKind::Charge);
  ASSERT_LT(thrown, plan->steps.size());
  // The search starts one past the throw; starting at the throw itself would find the same step
  // again.
  EXPECT_LT(at(StepKind::Charge, thrown + 1), plan->steps.size());
  // The charge goes off where it left the hand: the walk before it ends within its blast's reach of the yard wall.
  size_t walk = thrown;
  while (walk > 0 && plan->steps[walk].kind != StepKind::Walk) --walk;
  // The loop above stops at step 0 even if that is no walk, and a walk by "move" has no point.
  // Either way there is no target to read, so the test ends here.
  ASSERT_TRUE(plan->steps[walk].to);
  // The walk's target must have a y above 13.9.
  EXPECT_GT(plan->steps[walk].to->y, 18.9f - 5);
  // Goes from switch to switch until one names slot 2. Once none is left, the index equals the
  // number of steps, which ends the loop and fails the check below.
  size_t second = at(StepKind::Switch);
  while (second < plan->steps.size() && plan->steps[second].slot != 2) second = at(StepKind::Switch, second + 1);
  ASSERT_LT(second, plan->steps.size()) << "a switch to the second weapon";
  // Single shots from the second weapon, then a reload before its magazine is empty.
  const size_t fire = at(StepKind::Fire, second);
  ASSERT_LT(fire, plan->steps.size());
  EXPECT_FALSE(plan->steps[fire].untilEmpty);
  EXPECT_GT(plan->steps[fire].bursts, 1);
  // Any reload after that fire will do; it need not be the very next step.
  EXPECT_LT(at(StepKind::Reload, fire), plan->steps.size());
}

TEST(BotPlan, TheScopeCharactersPlanSwitchesToTheScopedSightAndBackAndFiresScoped) {
  std::string error;
  auto plan = LoadBotPlan((testing::SourceDir() / "data" / "bots" / "heron.json").string(), error);
  ASSERT_TRUE(plan) << error;
  // Each scope step's choice in plan order, so the last entry is the sight in use at the step
  // being looked at.
  std::vector<bool> sights;
  bool firedScoped = false;
  for (const BotStep& s : plan->steps) {
    if (s.kind == StepKind::Scope) sights.push_back(s.scoped);
    // A fire before the first scope step does not count as scoped.
    firedScoped = firedScoped || (s.kind == StepKind::Fire && !sights.empty() && sights.back());
  }
  // The whole sequence is compared: two changes to the scoped sight, each followed by one back, so
  // the plan ends unscoped.
  EXPECT_EQ(sights, (std::vector<bool>{true, false, true, false}));
  EXPECT_TRUE(firedScoped);
}

TEST(BotPlan, ReadsEveryField) {
  std::string error;
  // One plan names the fields across its steps, and the checks below find each step by its place
  // in this list. A step put in the middle shifts every index after it, so add new ones at the
  // end.
  auto plan = ParseBotPlan(R"({"name": "p", "jitter": 0.25, "roundSeconds": 14.5, "steps": [
      {"do": "walk", "to": [3, -4], "radius": 2, "mode": "quiet", "seconds": 7},
      {"do": "walk", "move": [-1, 0], "mode": "sprint", "by": "lock"},
      {"do": "turn", "yaw": -45, "pitch": 10, "seconds": 0},
      {"do": "aim", "at": [1, 2, 3], "tolerance": 5, "sight": true, "by": "tap", "along": true},
      {"do": "fire", "bursts": 4, "burst": 0.1, "pause": 0.3, "until": "empty", "by": "side"},
      {"do": "reload", "until": "full", "along": false},
      {"do": "switch", "slot": 2, "sight": true},
      {"do": "throw", "hold": 1.5},
      {"do": "lean", "side": "right"},
      {"do": "place", "requires": "device", "hold": 2},
      {"do": "rope"},
      {"do": "window", "move": [0.6, 0.8]},
      {"do": "drone", "hold": 0.4, "move": [0, -1], "drive": 2.5, "hop": 0.5, "rehop": 0.7, "scan": 0.3,
       "crouch": 0.6, "prone": 1, "lean": 1.4, "sprint": 1.8, "yaw": 30, "pitch": -20},
      {"do": "objective", "radius": 1.5},
      {"do": "lob", "hold": 0.3, "drag": [20, -30]},
      {"do": "revive", "release": true},
      {"do": "extra", "keep": 1.2, "mode": "sprint"}]})",
                           error);
  ASSERT_TRUE(plan) << error;
  EXPECT_FLOAT_EQ(plan->jitter, 0.25f);
  ASSERT_TRUE(plan->roundSeconds);
  EXPECT_FLOAT_EQ(*plan->roundSeconds, 14.5f);
  // A plan that leaves the round length out has none, rather than a default number.
  EXPECT_FALSE(ParseBotPlan(R"({"steps": [{"do": "wait"}]})", error)->roundSeconds);
  // Stops the test on a wrong count, since the checks below index up to 16.
  ASSERT_EQ(plan->steps.size(), 17u);
  const auto& s = plan->steps;
  ASSERT_TRUE(s[0].to);
  EXPECT_FLOAT_EQ(s[0].to->x, 3);
  EXPECT_FLOAT_EQ(s[0].to->y, -4);
  EXPECT_FLOAT_EQ(s[0].radius, 2);
  EXPECT_EQ(s[0].mode, MoveMode::Quiet);
  EXPECT_FLOAT_EQ(s[0].seconds, 7);
  EXPECT_FLOAT_EQ(s[1].move.x, -1);
  EXPECT_EQ(s[1].mode, MoveMode::Sprint);
  // The first walk names no "by", so this is the default.
  EXPECT_EQ(s[0].by, WalkBy::Keys);
  EXPECT_EQ(s[1].by, WalkBy::RunLock);
  EXPECT_FLOAT_EQ(s[1].seconds, 5);  // a step without a bound gets one
  EXPECT_FLOAT_EQ(s[2].yaw, -45);
  EXPECT_FLOAT_EQ(s[2].pitch, 10);
  // A written 0 is kept; the default bound applies only where "seconds" is left out.
  EXPECT_FLOAT_EQ(s[2].seconds, 0);
  EXPECT_FLOAT_EQ(s[3].at.z, 3);
  EXPECT_TRUE(s[3].sight);
  // "by" is one field in the text but is stored by kind: the way of walking for a walk, a tap for
  // the sight in an aim, and the button for a fire.
  EXPECT_TRUE(s[3].sightByTap);
  EXPECT_TRUE(s[3].along);
  // Here "along" is written as false; the fire in the next check leaves it out. Both must read as
  // false.
  EXPECT_FALSE(s[5].along);
  EXPECT_FALSE(s[4].along);
  // Needs a plan of its own: the fire above goes by the side button, and "along" is accepted only
  // with the mouse.
  EXPECT_TRUE(ParseBotPlan(R"({"steps": [{"do": "fire", "until": "empty", "along": true}]})", error)->steps[0].along);
  EXPECT_EQ(s[4].bursts, 4);
  EXPECT_TRUE(s[4].untilEmpty);
  EXPECT_EQ(s[4].fireBy, FireBy::Side);
  EXPECT_EQ(ParseBotPlan(R"({"steps": [{"do": "fire"}]})", error)->steps[0].fireBy, FireBy::Mouse);
  EXPECT_TRUE(s[5].untilFull);
  EXPECT_EQ(s[6].slot, 2);
  EXPECT_TRUE(s[6].sight);
  EXPECT_FLOAT_EQ(s[7].hold, 1.5f);
  EXPECT_EQ(s[8].side, LeanSide::Right);
  EXPECT_TRUE(s[9].requiresDevice);
  EXPECT_EQ(s[10].kind, StepKind::Rope);
  EXPECT_EQ(s[11].kind, StepKind::Window);
  // The move [0.6, 0.8] is exactly 1 long (0.36 + 0.64), the longest the reader accepts.
  EXPECT_FLOAT_EQ(s[11].move.x, 0.6f);
  EXPECT_EQ(s[12].kind, StepKind::Drone);
  EXPECT_FLOAT_EQ(s[12].hold, 0.4f);
  EXPECT_FLOAT_EQ(s[12].move.y, -1);
  // The times for hop, rehop, scan and the rest must not lie past this drive, so 2.5 leaves room
  // for the latest of them, the sprint at 1.8.
  EXPECT_FLOAT_EQ(s[12].drive, 2.5f);
  ASSERT_TRUE(s[12].hop);
  EXPECT_FLOAT_EQ(*s[12].hop, 0.5f);
  ASSERT_TRUE(s[12].rehop);
  EXPECT_FLOAT_EQ(*s[12].rehop, 0.7f);
  ASSERT_TRUE(s[12].scan);
  EXPECT_FLOAT_EQ(*s[12].scan, 0.3f);
  // The text's "crouch", "prone" and "lean" are stored as duck, lie and tilt, and "sprint" below
  // as dash. For the drone they are times within the drive, not stances or modes.
  ASSERT_TRUE(s[12].duck && s[12].lie && s[12].tilt);
  EXPECT_FLOAT_EQ(*s[12].duck, 0.6f);
  EXPECT_FLOAT_EQ(*s[12].lie, 1.0f);
  EXPECT_FLOAT_EQ(*s[12].tilt, 1.4f);
  ASSERT_TRUE(s[12].dash);
  EXPECT_FLOAT_EQ(*s[12].dash, 1.8f);
  EXPECT_FLOAT_EQ(s[12].yaw, 30);
  EXPECT_FLOAT_EQ(s[12].pitch, -20);
  // Fields a step does not name stay unset, which is different from a time of 0.
  EXPECT_FALSE(s[4].dash);
  EXPECT_FALSE(s[4].duck);
  EXPECT_FALSE(s[4].hop);
  EXPECT_FALSE(s[4].rehop);
  EXPECT_EQ(s[13].kind, StepKind::Objective);
  EXPECT_FLOAT_EQ(s[13].radius, 1.5f);
  ASSERT_TRUE(s[14].drag);
  EXPECT_FLOAT_EQ(s[14].drag->y, -30);
  EXPECT_FLOAT_EQ(s[14].hold, 0.3f);
  EXPECT_FALSE(s[7].drag);
  EXPECT_TRUE(s[15].release);
  EXPECT_FALSE(ParseBotPlan(R"({"steps": [{"do": "revive"}]})", error)->steps[0].release);
  ASSERT_TRUE(s[16].keep);
  EXPECT_FLOAT_EQ(*s[16].keep, 1.2f);
  EXPECT_EQ(s[16].mode, MoveMode::Sprint);
  // The same kind with neither "keep" nor "mode": keep stays unset and the mode falls back to Run.
  const auto plain = ParseBotPlan(R"({"steps": [{"do": "extra", "hold": 0.1}]})", error);
  ASSERT_TRUE(plain) << error;
  EXPECT_FALSE(plain->steps[0].keep);
  EXPECT_EQ(plain->steps[0].mode, MoveMode::Run);
}

// One row of the table below: a plan text that must be refused and the words its error has to
// contain.
struct BadPlan {
  const char* text;
  const char* error;  // a part of the message
};

// GoogleTest finds this by the parameter's type, so it must stay in the same namespace as BadPlan.
// A failing row then shows its plan text instead of the struct's raw bytes.
void PrintTo(const BadPlan& p, std::ostream* os) { *os << p.text; }

class BotPlanBad : public ::testing::TestWithParam<BadPlan> {};

// Only a part of the message is compared, so a row can check just the words that matter to it. A
// mismatch prints the whole message.
TEST_P(BotPlanBad, IsRefusedWithItsReason) {
  std::string error;
  EXPECT_FALSE(ParseBotPlan(GetParam().text, error));
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// Steps are counted from 1 in the messages: a bad second step reads "step 2 (fire)". Some rows pin
// down which error wins or where a limit lies. An unknown top-level field is named even when
// "steps" is empty, and 1e400, too large for a double, counts as not JSON. A move of [0.9, 0.9] is
// about 1.27 long, over the limit of 1. Without "drive" the drive is 1, so a scan at 2 lies past
// it. A rehop at the same time as the hop is refused: it has to come later.
INSTANTIATE_TEST_SUITE_P(
    Table, BotPlanBad,
    ::testing::Values(BadPlan{"", "not JSON"}, BadPlan{"{\"steps\": [", "not JSON"},
                      BadPlan{"[1, 2]", "must be an object"}, BadPlan{"{}", "has no \"steps\""},
                      BadPlan{R"({"steps": {}})", "must be a list"}, BadPlan{R"({"steps": []})", "is empty"},
                      BadPlan{R"({"steps": [], "colour": 1})", "unknown field \"colour\""},
                      BadPlan{R"({"steps": [3]})", "step 1: must be an object"},
                      BadPlan{R"({"steps": [{"seconds": 1}]})", "step 1: has no \"do\""},
                      BadPlan{R"({"steps": [{"do": "dance"}]})", "'dance' is no step kind"},
                      BadPlan{R"({"steps": [{"do": "wait"}, {"do": "fire", "bursts": 0}]})", "step 2 (fire) \"bursts\""},
                      BadPlan{R"({"steps": [{"do": "fire", "bursts": 1.5}]})", "must be a whole number"},
                      BadPlan{R"({"steps": [{"do": "wait", "seconds": -1}]})", "must be between"},
                      BadPlan{R"({"steps": [{"do": "wait", "until": "dusk"}]})", "step 1 (wait) \"until\""},
                      BadPlan{R"({"steps": [{"do": "wait", "seconds": 1e400}]})", "not JSON"},
                      BadPlan{R"({"steps": [{"do": "wait", "seconds": "long"}]})", "must be a number"},
                      BadPlan{R"({"steps": [{"do": "wait", "yaw": 3}]})", "unknown field \"yaw\""},
                      BadPlan{R"({"steps": [{"do": "walk", "move": [0.9, 0.9]}]})", "at most 1 long"},
                      BadPlan{R"({"steps": [{"do": "window", "move": [0.9, 0.9]}]})", "at most 1 long"},
                      BadPlan{R"({"steps": [{"do": "drone", "drive": -1}]})", "step 1 (drone) \"drive\""},
                      BadPlan{R"({"steps": [{"do": "drone", "hop": -1}]})", "step 1 (drone) \"hop\""},
                      BadPlan{R"({"steps": [{"do": "drone", "drive": 1, "hop": 1.5}]})", "\"hop\": lies past the \"drive\""},
                      BadPlan{R"({"steps": [{"do": "drone", "pitch": 95}]})", "step 1 (drone) \"pitch\""},
                      BadPlan{R"({"steps": [{"do": "drone", "scan": 2}]})", "\"scan\": lies past the \"drive\" of 1"},
                      BadPlan{R"({"steps": [{"do": "drone", "rehop": 0.5}]})", "\"rehop\": must come after a \"hop\""},
                      BadPlan{R"({"steps": [{"do": "drone", "hop": 0.5, "rehop": 0.5}]})", "must come after a \"hop\""},
                      BadPlan{R"({"steps": [{"do": "drone", "hop": 0.5, "rehop": 1.5}]})", "\"rehop\": lies past the \"drive\""},
                      BadPlan{R"({"steps": [{"do": "drone", "drive": 1, "prone": 1.2}]})", "\"prone\": lies past the \"drive\""},
                      BadPlan{R"({"steps": [{"do": "drone", "drive": 1, "sprint": 2}]})", "\"sprint\": lies past the \"drive\""},
                      BadPlan{R"({"steps": [{"do": "walk", "lean": 1}]})", "unknown field \"lean\""},
                      BadPlan{R"({"steps": [{"do": "walk", "hop": 1}]})", "unknown field \"hop\""},
                      BadPlan{R"({"steps": [{"do": "walk", "move": [0]}]})", "a list of 2 numbers"},
                      BadPlan{R"({"steps": [{"do": "walk", "move": [0, 1], "to": [1, 1]}]})", "not both"},
                      BadPlan{R"({"steps": [{"do": "walk", "mode": "crawl"}]})", "'crawl' is none of"},
                      BadPlan{R"({"steps": [{"do": "walk", "by": "mouse"}]})", "'mouse' is none of"},
                      BadPlan{R"({"steps": [{"do": "fire", "by": "stick"}]})", "'stick' is none of"},
                      BadPlan{R"({"steps": [{"do": "walk", "to": [1, 1], "by": "stick"}]})", "only at a \"move\""},
                      BadPlan{R"({"steps": [{"do": "crouch", "mode": "quiet"}]})", "step 1 (crouch) \"mode\""},
                      BadPlan{R"({"steps": [{"do": "stand", "mode": "sprint"}]})", "unknown field \"mode\""},
                      BadPlan{R"({"steps": [{"do": "stand", "midway": 1}]})", "step 1 (stand) \"midway\": must be true"},
                      BadPlan{R"({"steps": [{"do": "jump", "midway": true}]})", "unknown field \"midway\""},
                      BadPlan{R"({"steps": [{"do": "aim"}]})", "has no \"at\""},
                      BadPlan{R"({"steps": [{"do": "aim", "at": "friend"}]})", "a point or \"enemy\""},
                      BadPlan{R"({"steps": [{"do": "aim", "at": [0, 0, 0], "sight": 1}]})", "true or false"},
                      BadPlan{R"({"steps": [{"do": "aim", "at": [0, 0, 0], "by": "button"}]})", "\"by\""},
                      BadPlan{R"({"steps": [{"do": "walk", "along": true}]})", "unknown field \"along\""},
                      BadPlan{R"({"steps": [{"do": "reload", "along": "yes"}]})", "step 1 (reload) \"along\": must be true"},
                      BadPlan{R"({"steps": [{"do": "fire", "by": "button", "along": true}]})", "only with the mouse"},
                      BadPlan{R"({"steps": [{"do": "scope", "scoped": "yes"}]})", "step 1 (scope) \"scoped\""},
                      BadPlan{R"({"steps": [{"do": "scope", "slot": 1}]})", "unknown field \"slot\""},
                      BadPlan{R"({"steps": [{"do": "switch", "slot": 3}]})", "between 1 and 2"},
                      BadPlan{R"({"steps": [{"do": "switch"}]})", "has no \"slot\""},
                      BadPlan{R"({"steps": [{"do": "switch", "slot": 1, "sight": "up"}]})", "step 1 (switch) \"sight\""},
                      BadPlan{R"({"steps": [{"do": "lob", "drag": [1]}]})", "step 1 (lob) \"drag\""},
                      BadPlan{R"({"steps": [{"do": "lob", "drag": [0, 900]}]})", "must be between"},
                      BadPlan{R"({"steps": [{"do": "throw", "drag": [1, 1]}]})", "unknown field \"drag\""},
                      BadPlan{R"({"steps": [{"do": "extra", "keep": 0}]})", "step 1 (extra) \"keep\": must be between"},
                      BadPlan{R"({"steps": [{"do": "extra", "mode": "quiet"}]})", "step 1 (extra) \"mode\""},
                      BadPlan{R"({"steps": [{"do": "revive", "release": 1}]})", "step 1 (revive) \"release\": must be true"},
                      BadPlan{R"({"jitter": 2, "steps": [{"do": "wait"}]})", "\"jitter\""},
                      BadPlan{R"({"roundSeconds": 0.5, "steps": [{"do": "wait"}]})", "\"roundSeconds\": must be between 1"}));

TEST(BotPlan, FileErrorsNameTheFile) {
  testing::TempDir dir;
  std::string error;
  // The folder is fresh and nothing has been written to it yet, so the file cannot exist.
  EXPECT_FALSE(LoadBotPlan((dir / "absent.json").string(), error));
  EXPECT_NE(error.find("cannot read"), std::string::npos) << error;

  // "hold" is a field of other kinds but not of jump. The message has to lead from the file to the
  // step to the field.
  const auto bad = dir.Write("bad.json", R"({"steps": [{"do": "jump", "hold": 1}]})");
  EXPECT_FALSE(LoadBotPlan(bad.string(), error));
  EXPECT_NE(error.find("bad.json: step 1 (jump): unknown field \"hold\""), std::string::npos) << error;

  // 2 << 20 is 2,097,152 spaces, twice the limit. Blank text is no JSON either, so expecting the
  // size error also shows that the size is judged before the content.
  const auto huge = dir.Write("huge.json", std::string(2 << 20, ' '));
  EXPECT_FALSE(LoadBotPlan(huge.string(), error));
  EXPECT_NE(error.find("larger than 1 MiB"), std::string::npos) << error;

  std::string many = R"({"steps": [)";
  // 1001 steps, one more than allowed, each valid by itself, so only the count can be the reason.
  // The comma goes before every step but the first.
  for (int i = 0; i < 1001; ++i) many += std::string(i ? "," : "") + R"({"do": "wait"})";
  // Parsed straight from text: the step limit belongs to the parser and not only to reading a
  // file.
  EXPECT_FALSE(ParseBotPlan(many + "]}", error));
  EXPECT_NE(error.find("more than 1000 steps"), std::string::npos) << error;
}

}  // namespace
}  // namespace kestrel::bot
