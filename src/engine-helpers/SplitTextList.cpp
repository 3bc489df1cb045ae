/*
 * Cuts a text into views and spreads them over the container's children, adding children when
 * there are too few. The views point into the caller's text, so SetText copies each into its
 * label.
 */
#include "engine-helpers/SplitTextList.h"

#include "core/CollectionErrors.h"
#include "core/TransformUtil.h"
#include "engine/ui/Graphic.h"

namespace kestrel {

std::vector<std::string_view> SplitTextList::Split(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t at = text.find(kSeparator); at != std::string_view::npos; at = text.find(kSeparator, start)) {
    parts.push_back(text.substr(start, at - start));
    start = at + kSeparator.size();
  }
  // Runs even when nothing follows the last separator: "a|" gives "a" and "", and an empty text
  // gives one empty part, so the result has at least one entry.
  parts.push_back(text.substr(start));
  return parts;
}

void SplitTextList::SetText(std::string_view text) {
  engine::Transform* box = container.get();
  if (!box) throw NullReferenceError("SplitTextList.SetText: the container is not set on '" + name() + "'");
  if (box->childCount() == 0)
    throw IndexOutOfRangeError("SplitTextList.SetText: the container '" + box->name() + "' has no child to copy");
  std::vector<std::string_view> parts = Split(text);
  // The larger count lets surplus children be renamed too: 2 parts over 5 children make 5 rounds,
  // the last 3 of which only rename.
  const int count = std::max(static_cast<int>(parts.size()), box->childCount());
  for (int i = 0; i < count; ++i) {
    std::string index = std::to_string(i);
    // Child 0 shows part 0 by the time a copy is made, so the copy starts with that text until its
    // own label is set below.
    engine::Ref<engine::Transform> child = i < box->childCount()
                                               ? box->GetChild(i)
                                               : TransformUtil::InstantiateNamed(box->GetChild(0), container, index);
    child->gameObject()->SetName(index);
    if (i >= static_cast<int>(parts.size())) continue;
    engine::Ref<engine::Text> label = child->GetComponent<engine::Text>();
    if (!label) throw NullReferenceError("SplitTextList.SetText: child " + index + " has no text label");
    label->SetText(std::string(parts[i]));
  }
}

}  // namespace kestrel
