#pragma once
// Drawable interface elements as state: colour, sprite, fill, texture, text.
// Nothing is drawn; tests and game code read what would be shown.

#include <functional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VertexHelper.h"

namespace kestrel::engine {

/// A named image region (of a texture or an atlas). Owned by whoever made it.
class Sprite final : public Object {
 public:
  explicit Sprite(std::string name, Rect rect = {0, 0, 100, 100}) : Object(std::move(name)), rect_(rect) {}
  Rect rect() const { return rect_; }
  /// The UV range of the sprite's outer edges in its texture (xmin, ymin, xmax, ymax).
  Vector4 outerUV() const { return outerUV_; }
  void SetOuterUV(Vector4 uv) { outerUV_ = uv; }

 private:
  Rect rect_;
  Vector4 outerUV_{0, 0, 1, 1};
};

class Graphic : public Behaviour {
 public:
  Color color() const { return color_; }
  virtual void SetColor(Color c) { color_ = c; }
  bool raycastTarget = true;

  Ref<RectTransform> rectTransform() const { return RectTransform::Of(this); }
  /// The colour's alpha times the canvas groups above.
  float visibleAlpha() const;

  /// The assigned material while it lives, else the toolkit's default one.
  Ref<Material> material() const;
  /// Null (or a destroyed material) goes back to the default.
  void SetMaterial(Ref<Material> m) { material_ = m; }
  /// Whether a live material of its own is assigned.
  bool HasMaterialOverride() const { return static_cast<bool>(material_); }
  /// Shared by every graphic without a material of its own (shader "UI/Default").
  static Ref<Material> defaultGraphicMaterial();

  /// The rectangle the mesh is built in (no pixel snapping headless).
  Rect GetPixelAdjustedRect() const;
  /// Fills the mesh; the base gives one quad over the rectangle in the colour.
  virtual void OnPopulateMesh(VertexHelper& vh);

  /// Called whenever the graphic's layout size may have changed (a new text
  /// or sprite). The token removes it again; a copy of the graphic starts
  /// without callbacks.
  int RegisterDirtyLayoutCallback(std::function<void()> callback);
  void UnregisterDirtyLayoutCallback(int token);
  /// Runs the dirty-layout callbacks (no automatic layout pass runs headless).
  void SetLayoutDirty();

 protected:
  Graphic() = default;
  Graphic(const Graphic&) = default;

 private:
  // Callbacks belong to whoever registered them on this instance, never to a copy.
  struct DirtyCallbacks {
    DirtyCallbacks() = default;
    DirtyCallbacks(const DirtyCallbacks&) {}
    DirtyCallbacks& operator=(const DirtyCallbacks&) { return *this; }
    std::vector<std::pair<int, std::function<void()>>> entries;
    int nextToken = 1;
  };

  Color color_ = Color::white();
  Ref<Material> material_;
  DirtyCallbacks dirtyLayout_;
};

/// Its preferred size is the sprite's (0 without one), its minimum size 0.
class Image : public Graphic, public ILayoutElement {
 public:
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

  Ref<Sprite> sprite() const { return sprite_; }
  /// A different sprite marks the layout dirty.
  virtual void SetSprite(Ref<Sprite> s);
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;
  float fillAmount() const { return fillAmount_; }
  /// Clamped to [0, 1].
  void SetFillAmount(float amount);
  /// Sizes the rect to the sprite.
  void SetNativeSize();
  float preferredWidth() const override;
  float preferredHeight() const override;

  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new Image(*this)); }

 private:
  Ref<Sprite> sprite_;
  float fillAmount_ = 1.0f;
};

class RawImage final : public Graphic {
 public:
  Ref<Object> texture;
  Rect uvRect{0, 0, 1, 1};

  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new RawImage(*this)); }
};

/// A label. Its preferred size comes from a fixed headless metric: each code
/// point is half the font size wide, each line `fontSize * lineSpacing` high;
/// its minimum size is 0.
class Text final : public Graphic, public ILayoutElement {
 public:
  const std::string& text() const { return text_; }
  /// A different text marks the layout dirty.
  void SetText(std::string t);
  int fontSize = 14;
  float lineSpacing = 1.0f;
  bool richText = true;

  float preferredWidth() const override;
  float preferredHeight() const override;

  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new Text(*this)); }

 private:
  std::string text_;
};

}  // namespace kestrel::engine
