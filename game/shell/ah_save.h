// AHSave (developer tool, --dev only): a sample record, saved as compact JSON at pause and quit
// and loaded on the next start.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/component.h"

namespace game {

struct Save {
  std::string name;
  int32_t age = 0;

  template <class V>
  void Fields(V& v) {
    v("name", name);
    v("age", age);
  }
};

class AHSave final : public platform::Component {
  TK_COMPONENT(AHSave)
 public:
  // The sample record's name; its file is this + ".json".
  static constexpr const char* kSampleName = "Bram";
  Save sv;
  Save sv2;  // never saved or loaded
  std::string path;  // the file of sv

  void Start() override;
  bool HasUpdate() const override { return false; }
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override { Write(); }

 private:
  void Write();
  std::string file_name_;
};

}  // namespace game
