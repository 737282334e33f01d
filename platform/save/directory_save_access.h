// DirectorySaveAccess: SaveAccess on the live preferences store and data directory of this
// process, through the store's whole-save operations (platform/prefs/whole_save.h): Take sees
// what the game sees (keys and file contents not yet on disk included), Apply replaces keys and
// data files as one unit.
#pragma once

#include "platform/save/save_snapshot.h"

namespace platform {

class DataDirectory;
class SavedStore;

class DirectorySaveAccess final : public SaveAccess {
 public:
  DirectorySaveAccess(SavedStore& prefs, DataDirectory& files)
      : prefs_(prefs), files_(files) {}
  SaveSnapshot Take() const override;
  bool Apply(const SaveSnapshot& save, std::string* error) override;

 private:
  SavedStore& prefs_;
  DataDirectory& files_;
};

}  // namespace platform
