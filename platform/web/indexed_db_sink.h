// IndexedDbSink: the browser page's sink for the save (platform/prefs/save_sink.h). Each unit
// goes to the page's script (site/tapkitchen.js) as one change set, which the script writes in
// one IndexedDB transaction: a save is the state after a frame, never half of one. The script
// keeps the data files too, so the save holds every file it was handed (none is released).
//
// A change set as the script reads it: {"keys":{"k":"i:1","gone":null},"files":{"order.json":
// "...","old.json":null}}, values in the text form of platform/prefs/saved_value_text.h.
#pragma once

#include <functional>
#include <string>

#include "platform/prefs/save_sink.h"

namespace platform::web {

class IndexedDbSink final : public SaveSink {
 public:
  using Persist = std::function<void(const std::string& json)>;
  explicit IndexedDbSink(Persist persist) : persist_(std::move(persist)) {}

  // The change set of a unit.
  static std::string UnitJson(const SaveUnit& unit);

  void Submit(SaveUnit unit) override { persist_(UnitJson(unit)); }
  // The script writes on its own time: handing the unit over is all there is to wait for.
  void Wait(SaveUnit unit, bool) override {
    if (!unit.empty()) Submit(std::move(unit));
  }
  bool Replace(SaveUnit unit, std::string*) override {
    Submit(std::move(unit));
    return true;
  }
  bool keys_failing() const override { return false; }
  bool files_failing() const override { return false; }
  bool TakesFileName(std::string_view name) const override;
  std::string where() const override { return "the browser's storage"; }

 private:
  Persist persist_;
};

}  // namespace platform::web
