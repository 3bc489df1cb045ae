// Trait assets read from settings files by their type name: each kind has the
// character install its one entry component, the none kind nothing, and an
// entry applies its asset.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/core/Character.h"
#include "character/core/CharacterComponents.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "settings/AssetFields.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::character {
namespace {

// Numbers the nine install calls 0 to 8 in their order, so a case can compare the calls an entry
// made with a plain list of kinds.
class RecordingHost final : public IComponentHost {
 public:
  void AddComponentA(const CharacterEntry& e) override { Add(0, e); }
  void AddComponentB(const CharacterEntry& e) override { Add(1, e); }
  void AddComponentC(const CharacterEntry& e) override { Add(2, e); }
  void AddComponentD(const CharacterEntry& e) override { Add(3, e); }
  void AddComponentE(const CharacterEntry& e) override { Add(4, e); }
  void AddComponentF(const CharacterEntry& e) override { Add(5, e); }
  void AddComponentG(const CharacterEntry& e) override { Add(6, e); }
  void AddComponentH(const CharacterEntry& e) override { Add(7, e); }
  void AddComponentI(const CharacterEntry& e) override { Add(8, e); }
  std::vector<int> kinds;
  // Holds addresses, not copies: the check is that the same entry object arrives, and the pointers
  // are good only while that entry lives.
  std::vector<const CharacterEntry*> entries;

 private:
  void Add(int kind, const CharacterEntry& e) {
    kinds.push_back(kind);
    entries.push_back(&e);
  }
};

class TraitAssets : public ::testing::Test {
 protected:
  // The old root is read in the initialiser list, before the body replaces it with the temporary
  // directory.
  TraitAssets() : previousRoot_(engine::Resources::Root()) {
    // Has to come before any Load, which makes the asset's class from the type name written in the
    // file.
    RegisterCharacterTraitAssets();
    engine::Resources::SetRoot(dir_.path());
  }
  ~TraitAssets() override {
    // Drops what was loaded from the temporary directory before the root goes back. The cases use
    // fixed paths such as traits/TraitAsset0, so an asset kept from here could answer for a later
    // one. This body runs before the members are destroyed, so the directory still exists.
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(previousRoot_);
  }
  engine::Ref<CharacterTraitAsset> Write(const std::string& typeName, int32_t equipmentId) {
    // Serves only as a carrier of the fields for every kind. The type name passed to
    // WriteAssetText, not the class of this object, decides what Load makes.
    TraitAssetNone fields;
    fields.EquipmentId = equipmentId;
    const std::string path = "traits/" + typeName;
    dir_.Write(path + ".asset", settings::WriteAssetText(fields, typeName, typeName));
    // Loaded by the path without ".asset", though the file is written with it.
    return engine::Resources::Load<CharacterTraitAsset>(path);
  }
  engine::Player player_;
  kestrel::testing::TempDir dir_;
  std::filesystem::path previousRoot_;
};

TEST_F(TraitAssets, EachKindReadFromItsFileInstallsItsComponentAndNoneInstallsNothing) {
  const struct {
    const char* type;
    int kind;  // -1: nothing
  } cases[] = {{"TraitAsset0", 0}, {"TraitAsset1", 1}, {"TraitAsset2", 2},     {"TraitAsset3", 3},
               {"TraitAsset4", 4}, {"TraitAsset5", 5}, {"TraitAsset6", 6},     {"TraitAsset7", 7},
               {"TraitAsset8", 8}, {"TraitAssetNone", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    engine::Ref<CharacterTraitAsset> asset = Write(c.type, 1021);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->EquipmentId, 1021) << "the field the extra-item component reads";
    // A new host for each kind, so a call recorded for one cannot pass for the next.
    RecordingHost host;
    const CharacterEntry entry{asset, 3, nullptr};
    entry.Apply(host);
    if (c.kind < 0) {
      EXPECT_TRUE(host.kinds.empty());
    } else {
      // Compares the whole list, so a second component installed by the same entry fails too. It
      // also guards the read of entries[0] below.
      ASSERT_EQ(host.kinds, std::vector<int>{c.kind});
      EXPECT_EQ(host.entries[0], &entry) << "the entry itself reaches the component";
    }
  }
}

TEST_F(TraitAssets, AnEntryWithoutAssetAndANumberedKindOutsideTheNineInstallNothing) {
  RecordingHost host;
  CharacterEntry{nullptr, 0, nullptr}.Apply(host);
  // The kind is a plain number here, and 9 is the first one past the valid 0 to 8.
  EntryDescriptor odd;
  odd.Kind = 9;
  kestrel::testing::LogCapture log;
  // The asset is a local object, so it has to outlive this entry, a temporary that is gone at the
  // end of the statement.
  CharacterEntry{engine::Ref<CharacterTraitAsset>(&odd), 0, nullptr}.Apply(host);
  EXPECT_TRUE(host.kinds.empty());
  // An unknown kind is reported in the log and Apply returns normally.
  EXPECT_TRUE(log.Contains("unknown component kind 9")) << log.Dump();
}

}  // namespace
}  // namespace kestrel::character
