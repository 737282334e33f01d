// ScrollView: a clipping viewport whose `content` child moves vertically with drags. The content's
// height follows its active children (rows stacked by their own y), so a list grows as rows appear.
#pragma once

#include <algorithm>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace platform {

class ScrollView final : public Component {
  TK_COMPONENT(ScrollView)
 public:
  explicit ScrollView(GameObject* content = nullptr) : content_(content) {}
  GameObject* content() const { return content_; }
  void SetContent(GameObject* c) { content_ = c; }

  void Awake() override { gameObject().clips_children = true; gameObject().raycast_target = true; }
  bool HasUpdate() const override { return false; }
  bool HandlesDrag() const override { return true; }
  void OnDrag(const PointerEvent& e) override { ScrollBy(-e.dy); }

  // Height of the content: the bottom of its lowest active child.
  float ContentHeight() const {
    float bottom = 0;
    if (!content_) return 0;
    for (const auto& child : content_->children())
      if (child->activeSelf()) bottom = std::max(bottom, child->rect().y + child->rect().h);
    return bottom;
  }
  // Scrolls by `dy` canvas units (positive moves the list up), clamped to the content.
  void ScrollBy(float dy) {
    if (!content_) return;
    float max_offset = std::max(0.0f, ContentHeight() - gameObject().rect().h);
    offset_ = std::clamp(offset_ + dy, 0.0f, max_offset);
    content_->rect().y = -offset_;
    gameObject().MarkDirty();
  }
  float offset() const { return offset_; }

  // A thin thumb at the right edge, after the list, when the content is taller than the view.
  void PaintOver(paint::PaintRecorder& rec, const paint::PaintFrame& frame) const override;

 private:
  GameObject* content_;
  float offset_ = 0;
};

}  // namespace platform
