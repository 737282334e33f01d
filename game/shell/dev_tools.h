// Developer tools, in the scene only when the game runs with --dev:
//   CheatHandler        grants units of any product (id and amount typed into two fields)
//   DeletePlayerPreffs  wipes every saved key and reloads the scene (the data files stay)
//   Save, AHSave        a sample record saved as compact JSON at pause and quit, loaded on start
//   TestOverflow        an 8-bit counter that shows how it wraps
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/component.h"

namespace platform {
class InputField;
}

namespace game {

class CheatHandler final : public platform::Component {
  TK_COMPONENT(CheatHandler)
 public:
  platform::InputField* prod_id_field = nullptr;
  platform::InputField* prod_count_field = nullptr;

  bool HasUpdate() const override { return false; }
  void DescribeFields(platform::SceneFields& f) override;
  void DescribeOperations(platform::OperationTable& ops) override;

  // Adds the amount to the product's pantry count in the registry. The record is not saved here:
  // the change reaches the product file at the product's next save.
  void GetProd();
};

class DeletePlayerPreffs final : public platform::Component {
  TK_COMPONENT(DeletePlayerPreffs)
 public:
  bool HasUpdate() const override { return false; }
  void DescribeOperations(platform::OperationTable& ops) override;

  void DeletePlP();
};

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

class TestOverflow final : public platform::Component {
  TK_COMPONENT(TestOverflow)
 public:
  uint8_t a = 0;

  void Start() override { a = 250; }
  bool HasUpdate() const override { return false; }
  void DescribeOperations(platform::OperationTable& ops) override;

  void IncrA();
};

}  // namespace game
