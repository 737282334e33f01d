// IndexedDbSink: the browser page's sink for the save (platform/prefs/save_sink.h). Each unit
// goes to the page's save script (site/tapkitchen-save.js) as one change set, which the script
// writes in one IndexedDB transaction: a save is the state after a frame, never half of one. The
// script keeps the data files too, so the save holds every file it was handed (none is
// released). While the script's writes fail, the save reports it (the game's save warning).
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
  // `failing`: whether the script's writes fail now (it writes the whole save back once they
  // work again).
  IndexedDbSink(Persist persist, std::function<bool()> failing)
      : persist_(std::move(persist)), failing_(std::move(failing)) {}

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
  bool keys_failing() const override { return failing_(); }
  bool files_failing() const override { return failing_(); }
  bool TakesFileName(std::string_view name) const override;
  // The page's store is where the files live: a set-aside goes there in a unit.
  bool keeps_files() const override { return true; }
  std::string where() const override { return "the browser's storage"; }

 private:
  Persist persist_;
  std::function<bool()> failing_;
};

}  // namespace platform::web
