/*
 * Computes what graphics, images and labels would show and how large they want to be. Setters that
 * can alter the preferred size compare old and new values, store the new one and then run the
 * dirty-layout callbacks, so a callback already reads the new state. The preferred sizes are
 * worked out afresh on each call, from the sprite's rectangle or from a count of the text's lines
 * and code points.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/Mathf.h"
#include "engine/ui/Canvas.h"

namespace kestrel::engine {

float Graphic::visibleAlpha() const { return color_.a * CanvasGroup::EffectiveAlpha(this); }

Ref<Material> Graphic::material() const { return material_ ? material_ : defaultGraphicMaterial(); }

Ref<Material> Graphic::defaultGraphicMaterial() {
  static Ref<Material> material;
  // Tested on each call rather than once, so a default material that has been destroyed is built
  // again.
  if (!material) {
    Ref<Shader> shader = Shader::Find("UI/Default");
    if (!shader) shader = Shader::Define("UI/Default");
    material = Material::Create(shader);
    material->SetName("Default UI Material");
  }
  return material;
}

Rect Graphic::GetPixelAdjustedRect() const {
  Ref<RectTransform> rt = rectTransform();
  return rt ? rt->rect() : Rect();
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  // Without this, filling the same helper twice would append a second quad, while the triangle
  // indices below would still name the first four vertices.
  vh.Clear();
  Rect r = GetPixelAdjustedRect();
  Color32 c(color_);
  vh.AddVert({r.x, r.y, 0}, c, {0, 0});
  vh.AddVert({r.x, r.y + r.height, 0}, c, {0, 1});
  vh.AddVert({r.x + r.width, r.y + r.height, 0}, c, {1, 1});
  vh.AddVert({r.x + r.width, r.y, 0}, c, {1, 0});
  vh.AddTriangle(0, 1, 2);
  vh.AddTriangle(2, 3, 0);
}

int Graphic::RegisterDirtyLayoutCallback(std::function<void()> callback) {
  // Tokens start at 1, so 0 means nothing was registered, and passing it to the unregister call
  // removes nothing.
  if (!callback) return 0;
  const int token = dirtyLayout_.nextToken++;
  dirtyLayout_.entries.emplace_back(token, std::move(callback));
  return token;
}

void Graphic::UnregisterDirtyLayoutCallback(int token) {
  auto& e = dirtyLayout_.entries;
  e.erase(std::remove_if(e.begin(), e.end(), [&](const auto& entry) { return entry.first == token; }), e.end());
}

void Graphic::SetLayoutDirty() {
  if (dirtyLayout_.entries.empty()) return;
  // A callback may register or remove callbacks: run the ones present now.
  auto entries = dirtyLayout_.entries;
  // Because a copy is run, a callback removed by an earlier one still runs this time, and one
  // added now waits for the next change.
  for (auto& entry : entries) entry.second();
}

void Image::SetSprite(Ref<Sprite> s) {
  const bool changed = !(s == sprite_);
  sprite_ = s;
  if (changed) SetLayoutDirty();
}

float Image::preferredWidth() const {
  Sprite* s = sprite_.get();
  return s ? s->rect().width : 0;
}

float Image::preferredHeight() const {
  Sprite* s = sprite_.get();
  return s ? s->rect().height : 0;
}

void Text::SetText(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  SetLayoutDirty();
}

void Image::SetFillAmount(float amount) { fillAmount_ = Mathf::Clamp01(amount); }

void Image::SetNativeSize() {
  Sprite* s = sprite_.get();
  Ref<RectTransform> rt = rectTransform();
  if (!s || !rt) return;
  Rect p = rt->parentRect();
  // The size delta is what the rect adds to the span of its anchors. With a parent 400 wide and
  // anchors from 0.25 to 0.75 the span is 200, so a sprite 100 wide needs a delta of -100.
  Vector2 anchorsSize{p.width * (rt->anchorMax().x - rt->anchorMin().x), p.height * (rt->anchorMax().y - rt->anchorMin().y)};
  rt->SetSizeDelta({s->rect().width - anchorsSize.x, s->rect().height - anchorsSize.y});
}

namespace {
// Code points per line (continuation bytes do not count).
std::vector<int> LineLengths(const std::string& s) {
  // Starts with one line, so the result is never empty and the max_element in preferredWidth has
  // something to point at. A trailing newline adds a line of length 0: "ab\n" gives 2, 0.
  std::vector<int> lines{0};
  for (unsigned char c : s) {
    if (c == '\n') {
      lines.push_back(0);
    } else if ((c & 0xC0) != 0x80) {
      ++lines.back();
    }
  }
  return lines;
}
}  // namespace

float Text::preferredWidth() const {
  if (text_.empty()) return 0;
  auto lines = LineLengths(text_);
  // The longest line decides: "abc\nde" at font size 14 is 3 * 14 * 0.5 = 21 wide.
  return *std::max_element(lines.begin(), lines.end()) * fontSize * 0.5f;
}

float Text::preferredHeight() const {
  // Needed because LineLengths reports one line even for empty text, which would give an empty
  // label a height.
  if (text_.empty()) return 0;
  return static_cast<float>(LineLengths(text_).size()) * fontSize * lineSpacing;
}

}  // namespace kestrel::engine
