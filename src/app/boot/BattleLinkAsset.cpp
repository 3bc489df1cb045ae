/*
 * Loads an optional asset and lays its filled-in texts over a default-constructed settings object,
 * which then goes to the battle link as a whole.
 */
#include "app/boot/BattleLinkAsset.h"

#include "engine/Resources.h"
#include "engine/SerializedFields.h"
#include "net/battle/runtime/BattleLinkSettings.h"

namespace kestrel::app {

void BattleLinkAsset::Register() {
  if (engine::ScriptableObjectRegistry::Has(kTypeName)) return;
  engine::ScriptableObjectRegistry::Register<BattleLinkAsset>(kTypeName);
  engine::SerializedFields::Of<BattleLinkAsset>(kTypeName)
      .Field("nonce", &BattleLinkAsset::nonce)
      .Field("buildText1", &BattleLinkAsset::buildText1)
      .Field("buildText2", &BattleLinkAsset::buildText2)
      .Field("buildText3", &BattleLinkAsset::buildText3)
      .Field("buildText4", &BattleLinkAsset::buildText4)
      .Field("buildText5", &BattleLinkAsset::buildText5);
}

void BattleLinkAsset::Apply() {
  // The type and its fields are registered ahead of the load, so Apply needs no earlier Register
  // call.
  Register();
  engine::Ref<BattleLinkAsset> asset = engine::Resources::Load<BattleLinkAsset>(kResourcePath);
  if (!asset) return;
  net::BattleLinkSettings settings;
  if (!asset->nonce.empty()) settings.nonce = asset->nonce;
  const std::string* texts[] = {&asset->buildText1, &asset->buildText2, &asset->buildText3, &asset->buildText4,
                                &asset->buildText5};
  // Pairs buildText1 to buildText5 with buildTexts[0] to [4]; the order of the pointers above
  // decides which text lands where.
  for (size_t i = 0; i < 5; ++i) {
    if (!texts[i]->empty()) settings.buildTexts[i] = *texts[i];
  }
  net::BattleLinkSettings::Configure(settings);
}

}  // namespace kestrel::app
