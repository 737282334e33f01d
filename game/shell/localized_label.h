// LocalizedLabel: a fixed caption in both languages, put on the object of its label (or of an input
// field, whose placeholder it sets). On start it picks the text by "Lang" (English for "en",
// Russian otherwise), as every other text of the game is chosen; a change of language reloads the
// scene, so the caption follows it.
#pragma once

#include <string>
#include <utility>

#include "platform/engine/component.h"

namespace game {

class LocalizedLabel final : public platform::Component {
  TK_COMPONENT(LocalizedLabel)
 public:
  LocalizedLabel(std::string ru, std::string en) : ru_(std::move(ru)), en_(std::move(en)) {}
  // With kDrawnOver: a caption drawn over a label whose text the rules set (the label keeps that
  // text); an empty caption draws the rules' text in that language.
  enum Mode { kText, kDrawnOver };
  LocalizedLabel(std::string ru, std::string en, Mode mode)
      : ru_(std::move(ru)), en_(std::move(en)), drawn_(mode == kDrawnOver) {}

  void Start() override;
  bool HasUpdate() const override { return false; }

 private:
  std::string ru_;
  std::string en_;
  bool drawn_ = false;
};

}  // namespace game
