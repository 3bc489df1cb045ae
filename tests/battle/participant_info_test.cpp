// Participant records: the character id's 22 bits, the one factory, the head
// point, the forwarded queries, and agents that get no record.

#include <gtest/gtest.h>

#include <stdexcept>

#include "battle/BattleContext.h"
#include "battle/ParticipantInfo.h"
#include "battle/session/BattleAgents.h"
#include "core/PackedIdUtil.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

// Checks that a participant record is a thin front over an agent and a character. The two fakes
// below stand in for them: the agent's answers carry the number of the query, so a forward wired
// to the wrong query fails, and the character has a death flag the test can flip. Setters fill in
// the record's own values, while the forwarded queries and the death state are read from the agent
// and the character at each call. The last test covers the factory path, which returns null and
// logs an error when it can't build a record.
struct Character final : IBattleCharacter {
  uint64_t GetPackedId() const override { return 0; }
  int GetTeamId() const override { return 1; }
  bool IsDead() const override { return dead; }
  bool dead = false;
};

/// Answers every query with a value that names its position.
struct Agent final : IBattleAgent, IParticipantQueries {
  IBattleCharacter* character = nullptr;
  // A field and not a temporary, because Query15 returns a reference; the test also changes it to
  // see whether the record kept a copy.
  engine::Vector3 at15{15, 0, 0};
  void Tick() override {}
  void Teardown() override {}
  IBattleCharacter* GetCharacter() override { return character; }
  engine::Vector3 Query1() const override { return {1, 0, 0}; }
  // The integer is only a marker: the test casts the pointer back and compares it, and it must not
  // be dereferenced.
  engine::Object* Query2() const override { return reinterpret_cast<engine::Object*>(uintptr_t{2}); }
  engine::Object* Query3() const override { return reinterpret_cast<engine::Object*>(uintptr_t{3}); }
  int32_t Query4() const override { return 4; }
  bool Query5() const override { return true; }
  // The head point is built from this answer, with the configured height added to y alone.
  engine::Vector3 Query6() const override { return {1, 2, 3}; }
  bool Query10() const override { return true; }
  engine::Vector4 Query11() const override { return {11, 0, 0, 0}; }
  engine::Vector4 Query12() const override { return {12, 0, 0, 0}; }
  engine::Vector4 Query13() const override { return {13, 0, 0, 0}; }
  engine::Vector4 Query14() const override { return {14, 0, 0, 0}; }
  const engine::Vector3& Query15() const override { return at15; }
  bool Query16() const override { return true; }
  bool Query17() const override { return true; }
  bool Query18() const override { return true; }
  bool Query19() const override { return true; }
};

TEST(ParticipantInfoTest, TheObjectIdKeepsTheCharacterIdsLow22BitsUnderKind10) {
  // 0x400005 has bit 22 set besides the value 5. The owner starts at bit 32 and the kind at bit
  // 54, so an unmasked bit 22 would land on bit 54 and turn kind 10 into 11.
  const uint64_t id = ParticipantInfo::ComposeObjectId(0x400005);
  EXPECT_EQ(PackedIdUtil::GetKind(id), 10u);
  EXPECT_EQ(PackedIdUtil::GetOwner(id), 5u);
  EXPECT_EQ(id, (uint64_t{10} << 54) | (uint64_t{5} << 32));
  EXPECT_EQ(&ParticipantInfo::GetFactory(), &ParticipantInfo::GetFactory()) << "one factory";
}

TEST(ParticipantInfoTest, ARecordForwardsTheAgentsAnswersAndRaisesItsPointToTheHead) {
  Agent agent;
  Character character;
  ParticipantInfo record(&agent);
  record.SetPlayerUid(7);
  record.SetDisplayName("Wren");
  record.SetConfigId(30);
  record.SetTeamId(2);
  record.SetCharacter(&character);
  EXPECT_EQ(record.GetPlayerUid(), 7);
  EXPECT_EQ(record.GetDisplayName(), "Wren");
  EXPECT_EQ(record.GetConfigId(), 30);
  EXPECT_EQ(record.GetTeamId(), 2);
  // Read from the settings so that the check holds for whatever height is configured.
  const float h = settings::BattleSettings::GetInstance().ParticipantHeadHeight;
  EXPECT_EQ(record.GetHeadPoint(), engine::Vector3(1, 2 + h, 3));
  EXPECT_EQ(record.Forward15().x, 15);
  agent.at15 = {16, 0, 0};
  EXPECT_EQ(record.Forward15().x, 16) << "read when asked";
  EXPECT_EQ(record.Forward1().x, 1);
  EXPECT_TRUE(record.Forward5());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(record.Forward3()), 3u);
  EXPECT_EQ(record.Forward4(), 4);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(record.Forward2()), 2u);
  EXPECT_TRUE(record.Forward10());
  EXPECT_EQ(record.Forward11().x, 11);
  EXPECT_EQ(record.Forward12().x, 12);
  EXPECT_EQ(record.Forward13().x, 13);
  EXPECT_EQ(record.Forward14().x, 14);
  EXPECT_TRUE(record.Forward16() && record.Forward17() && record.Forward18() && record.Forward19());
  EXPECT_FALSE(record.IsDead());
  // Flipped after SetCharacter, so the record has to ask the character each time and not remember
  // its first answer.
  character.dead = true;
  EXPECT_TRUE(record.IsDead());

  // With no agent, the head point and the forwards throw, but the death query depends on the
  // character alone and answers false when there is none.
  ParticipantInfo orphan(nullptr);
  EXPECT_THROW(orphan.GetHeadPoint(), std::logic_error);
  EXPECT_THROW(orphan.Forward4(), std::logic_error);
  EXPECT_FALSE(orphan.IsDead());
}

TEST(ParticipantInfoTest, AnAgentWithoutCharacterOrSpawnRecordIsLoggedAndGetsNone) {
  // Must exist before the first call, as the counts at the end cover all three.
  kestrel::testing::LogCapture log;
  Agent bare;
  EXPECT_EQ(ParticipantInfo::FromAgent(&bare), nullptr);
  Character character;  // no spawn record
  bare.character = &character;
  EXPECT_EQ(ParticipantInfo::GetFactory()(&bare), nullptr);
  EXPECT_EQ(ParticipantInfo::FromAgent(nullptr), nullptr);
  // Two of the three calls have no character to read, the bare agent and the null agent; the
  // factory call gets as far as the missing spawn record.
  EXPECT_EQ(log.Count(engine::LogType::Error, "character gets no record"), 2u) << log.Dump();
  EXPECT_EQ(log.Count(engine::LogType::Error, "spawn record gets no record"), 1u);
}

}  // namespace
}  // namespace kestrel::battle
