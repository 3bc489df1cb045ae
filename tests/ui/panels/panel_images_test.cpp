/*
 * Checks how AtlasImage passes sprite names, colour and visibility on to the Image beside it, and
 * when it loads and releases sprites. A table source stands behind the asset provider and counts
 * loads and releases, and a log capture counts messages, so the tests can tell work done once from
 * work repeated.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/ui/Graphic.h"
#include "support/AssetTableSource.h"
#include "support/LogCapture.h"
#include "ui/panels/widgets/AtlasImage.h"
#include "../UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

// Puts two named sprites behind the global AssetProvider. The provider is a singleton, so the
// destructor takes the source out again and later tests don't load from this table.
class PanelImages : public UiTestBase {
 protected:
  PanelImages() {
    for (const char* name : {"icon_a", "icon_b"}) {
      sprites_.push_back(std::make_unique<engine::Sprite>(name));
      source_->assets[name] = engine::Ref<engine::Object>(sprites_.back().get());
    }
    session::AssetProvider::GetInstance().SetSource(source_);
  }
  ~PanelImages() override { session::AssetProvider::GetInstance().SetSource(nullptr); }

  engine::Ref<engine::Sprite> Sprite(size_t i) { return engine::Ref<engine::Sprite>(sprites_[i].get()); }

  // Owns the sprites that the table refers to. Members are destroyed in reverse order, so being
  // declared before the source keeps the sprites alive longer than the fixture's hold on the
  // table.
  std::vector<std::unique_ptr<engine::Sprite>> sprites_;
  std::shared_ptr<kestrel::testing::AssetTableSource> source_ = std::make_shared<kestrel::testing::AssetTableSource>();
  kestrel::testing::LogCapture log_;
};

TEST_F(PanelImages, AnAtlasImageLoadsEachNameOnceAndKeepsItsSpritesUntilDestroyed) {
  auto go = Child("Icon");
  auto image = go->AddComponent<engine::Image>();
  auto atlas = go->AddComponent<AtlasImage>();
  atlas->SetSpriteName("icon_a");
  EXPECT_EQ(image->sprite(), Sprite(0));
  image->SetSprite(Sprite(1));  // other code changes the sprite
  // The name is compared with the last one set, not with what the image shows, so the foreign
  // sprite stays and no second load happens.
  atlas->SetSpriteName("icon_a");
  EXPECT_EQ(image->sprite(), Sprite(1)) << "the same name touches nothing";
  EXPECT_EQ(source_->loads, 1);

  // An empty name clears the image but releases nothing. Sprites are held until the component is
  // destroyed.
  atlas->SetSpriteName("");
  EXPECT_FALSE(image->sprite());
  EXPECT_EQ(atlas->LoadedCount(), 1) << "cleared, still held";
  EXPECT_EQ(source_->released, 0);

  atlas->SetSpriteName("missing");
  atlas->SetSpriteName("missing");
  EXPECT_FALSE(image->sprite());
  EXPECT_EQ(log_.Count(AtlasImage::kMissingSprite), 1u) << "one line per change";

  atlas->SetColor(engine::Color(1, 0, 0, 0.5f));
  EXPECT_EQ(image->color(), engine::Color(1, 0, 0, 0.5f));
  EXPECT_EQ(atlas->GetColor(), engine::Color(1, 0, 0, 0.5f));
  atlas->SetImageEnabled(false);
  EXPECT_FALSE(image->enabled());
  EXPECT_TRUE(atlas->enabled());

  // With the first image destroyed, the next name change has to look up the Image on the object
  // again instead of using the old reference.
  engine::Object::DestroyImmediate(image.get());
  auto replacement = go->AddComponent<engine::Image>();
  atlas->SetSpriteName("icon_b");
  EXPECT_EQ(replacement->sprite(), Sprite(1)) << "the new image is found";

  engine::Object::DestroyImmediate(go.get());
  // Three names were asked for: icon_a, missing and icon_b. The one without a sprite is given back
  // as well.
  EXPECT_EQ(source_->released, 3) << "everything it loaded, given back at destruction";
}

// Three calls that need an image log one message between them. The name is still stored although
// nothing is loaded, and the colour reads as white because the red had no image to go to.
TEST_F(PanelImages, AnAtlasImageWithoutAnImageLogsOnceAndDoesNothing) {
  auto go = Child("Bare");
  auto atlas = go->AddComponent<AtlasImage>();
  atlas->SetSpriteName("icon_a");
  atlas->SetColor(engine::Color::red());
  atlas->SetImageEnabled(false);
  EXPECT_EQ(atlas->GetColor(), engine::Color::white());
  EXPECT_EQ(log_.Count(AtlasImage::kNoImage), 1u);
  EXPECT_EQ(source_->loads, 0);
  EXPECT_EQ(atlas->spriteName(), "icon_a");
}

}  // namespace
}  // namespace kestrel::ui::testing
