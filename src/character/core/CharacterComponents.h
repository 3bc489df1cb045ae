#pragma once
// A character's components come from its entries: each entry id names a
// ConfigTable77 row whose descriptor asset says which of the nine component
// kinds it installs. Creation has the character make the component of the
// entry's kind; when the agent attaches, every component introduces itself
// through the agent's visitor operation of its kind. Main thread only.

#include <cstdint>
#include <string>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ScriptableObject.h"

namespace kestrel::config {
class ConfigRow77;
}

namespace kestrel::character {

class Character;
class Equipment;
class IComponentHost;
struct CharacterEntry;

/// The trait asset an entry row names: applied to the character when it is
/// created, it has the character install one of its nine entry components.
/// The base installs nothing. Its fields are what those components read: the
/// equipment id (the extra-item component) and the listener prefab.
class CharacterTraitAsset : public engine::ScriptableObject {
 public:
  int32_t EquipmentId = 0;
  engine::Ref<engine::GameObject> ListenerPrefab;
  /// Where the listener prefab loads from when the file names it.
  std::string ListenerPrefabPath;
  virtual void Apply(const CharacterEntry& entry, IComponentHost& host) const {
    (void)entry;
    (void)host;
  }
  template <class A>
  void Fields(A& a) {
    a("EquipmentId", EquipmentId);
    a("ListenerPrefab", ListenerPrefabPath);
  }
};

/// Has the host install the entry component of kind 0 to 8 (in the host's
/// order); another kind is logged and installs nothing.
void InstallTraitKind(int32_t kind, const CharacterEntry& entry, IComponentHost& host);

/// One asset class per component kind, so a settings file names the kind by its type.
template <int K>
class TraitAssetOfKind : public CharacterTraitAsset {
 public:
  void Apply(const CharacterEntry& entry, IComponentHost& host) const override { InstallTraitKind(K, entry, host); }
};
class TraitAsset0 final : public TraitAssetOfKind<0> {
 public:
  static constexpr const char* kTypeName = "TraitAsset0";
};
class TraitAsset1 final : public TraitAssetOfKind<1> {
 public:
  static constexpr const char* kTypeName = "TraitAsset1";
};
class TraitAsset2 final : public TraitAssetOfKind<2> {
 public:
  static constexpr const char* kTypeName = "TraitAsset2";
};
class TraitAsset3 final : public TraitAssetOfKind<3> {
 public:
  static constexpr const char* kTypeName = "TraitAsset3";
};
class TraitAsset4 final : public TraitAssetOfKind<4> {
 public:
  static constexpr const char* kTypeName = "TraitAsset4";
};
class TraitAsset5 final : public TraitAssetOfKind<5> {
 public:
  static constexpr const char* kTypeName = "TraitAsset5";
};
class TraitAsset6 final : public TraitAssetOfKind<6> {
 public:
  static constexpr const char* kTypeName = "TraitAsset6";
};
class TraitAsset7 final : public TraitAssetOfKind<7> {
 public:
  static constexpr const char* kTypeName = "TraitAsset7";
};
class TraitAsset8 final : public TraitAssetOfKind<8> {
 public:
  static constexpr const char* kTypeName = "TraitAsset8";
};
class TraitAssetNone final : public CharacterTraitAsset {
 public:
  static constexpr const char* kTypeName = "TraitAssetNone";
};

/// Registers the trait asset types by name (idempotent).
void RegisterCharacterTraitAssets();

/// A trait asset that carries its kind as a number (made in code and tests).
class EntryDescriptor final : public CharacterTraitAsset {
 public:
  int32_t Kind = 0;
  void Apply(const CharacterEntry& entry, IComponentHost& host) const override { InstallTraitKind(Kind, entry, host); }
};

/// An entry of the character's list: its trait asset, its component slot and its row.
struct CharacterEntry {
  engine::Ref<CharacterTraitAsset> Descriptor;
  int32_t Index = 0;
  const config::ConfigRow77* Row = nullptr;
  /// Applies the trait asset to the character; nothing without one.
  void Apply(IComponentHost& host) const {
    if (Descriptor) Descriptor->Apply(*this, host);
  }
};

class CharacterComponent;

/// The agent side: operation K receives the component of kind K.
class ICharacterComponentVisitor {
 public:
  virtual ~ICharacterComponentVisitor() = default;
  virtual void VisitA(CharacterComponent& c) { (void)c; }
  virtual void VisitB(CharacterComponent& c) { (void)c; }
  virtual void VisitC(CharacterComponent& c) { (void)c; }
  virtual void VisitD(CharacterComponent& c) { (void)c; }
  virtual void VisitE(CharacterComponent& c) { (void)c; }
  virtual void VisitF(CharacterComponent& c) { (void)c; }
  virtual void VisitG(CharacterComponent& c) { (void)c; }
  virtual void VisitH(CharacterComponent& c) { (void)c; }
  virtual void VisitI(CharacterComponent& c) { (void)c; }
};

class CharacterComponent {
 public:
  virtual ~CharacterComponent() = default;
  virtual void OnAgentAttached(ICharacterComponentVisitor& agent) = 0;
  virtual void Attach(Character* character, const CharacterEntry* entry) {
    owner_ = character;
    entry_ = entry;
  }
  virtual void Release() {
    owner_ = nullptr;
    entry_ = nullptr;
  }
  Character* GetCharacter() const { return owner_; }
  const CharacterEntry* GetEntry() const { return entry_; }
  void SetEntry(const CharacterEntry* entry) { entry_ = entry; }

 private:
  Character* owner_ = nullptr;
  const CharacterEntry* entry_ = nullptr;
};

/// Submits an entry's use count for an item: unlimited when the battle mode
/// (column 16) and the entry row (column 14) both say so, else column 13.
void ApplyEntryItemCount(const CharacterEntry& entry, Equipment& item);

/// Kind 0: makes the entry's item as the character's first entry item, switched off.
class EntryItemComponentA final : public CharacterComponent {
 public:
  void OnAgentAttached(ICharacterComponentVisitor& a) override { a.VisitA(*this); }
  void Attach(Character* c, const CharacterEntry* e) override;
};

/// Kind 1: puts the descriptor's listener prefab into the scene as the character's listener.
class ListenerComponent final : public CharacterComponent {
 public:
  void OnAgentAttached(ICharacterComponentVisitor& a) override { a.VisitB(*this); }
  void Attach(Character* c, const CharacterEntry* e) override;
};

/// Kind 2: makes the descriptor's equipment as the character's extra item, counted and switched off.
class ExtraItemComponent final : public CharacterComponent {
 public:
  void OnAgentAttached(ICharacterComponentVisitor& a) override { a.VisitC(*this); }
  void Attach(Character* c, const CharacterEntry* e) override;
};

/// Kind 3: only its agent hook.
class PlainComponent final : public CharacterComponent {
 public:
  void OnAgentAttached(ICharacterComponentVisitor& a) override { a.VisitD(*this); }
};

/// A component that keeps one item, forgotten with the rest at release.
class ItemHoldingComponent : public CharacterComponent {
 public:
  void Release() override {
    CharacterComponent::Release();
    item_ = nullptr;
  }
  Equipment* GetItem() const { return item_; }
  void SetItem(Equipment* item) { item_ = item; }

 private:
  Equipment* item_ = nullptr;
};

/// Kind 4: makes and keeps the entry's item, counted and switched off.
class KeptItemComponent final : public ItemHoldingComponent {
 public:
  void OnAgentAttached(ICharacterComponentVisitor& a) override { a.VisitE(*this); }
  void Attach(Character* c, const CharacterEntry* e) override;
};

/// Kinds 5, 7 and 8: reuse the loadout item of the entry's equipment, or make one.
class LoadoutItemComponent : public ItemHoldingComponent {
 public:
  void Attach(Character* c, const CharacterEntry* e) override;
};

class LoadoutComponentF final : public LoadoutItemComponent {
 public:
  void OnAgentAttached(ICharacterComponentVisitor& a) override { a.VisitF(*this); }
};

/// Kind 6: makes the entry's item as the character's second entry item, switched off.
class EntryItemComponentB final : public CharacterComponent {
 public:
  void OnAgentAttached(ICharacterComponentVisitor& a) override { a.VisitG(*this); }
  void Attach(Character* c, const CharacterEntry* e) override;
};

class LoadoutComponentH final : public LoadoutItemComponent {
 public:
  void OnAgentAttached(ICharacterComponentVisitor& a) override { a.VisitH(*this); }
};

class LoadoutComponentI final : public LoadoutItemComponent {
 public:
  void OnAgentAttached(ICharacterComponentVisitor& a) override { a.VisitI(*this); }
};

}  // namespace kestrel::character
