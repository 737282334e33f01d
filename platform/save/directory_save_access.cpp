/*
 * Copies a save between the store's name-keyed maps and the snapshot's flat lists, field by field
 * in both directions, and leaves the reading and the replacing to the whole-save functions.
 */
#include "platform/save/directory_save_access.h"

#include "platform/prefs/saved_store.h"
#include "platform/prefs/whole_save.h"
#include "platform/storage/data_directory.h"

namespace platform {

SaveSnapshot DirectorySaveAccess::Take() const {
  const WholeSave whole = ReadWholeSave(prefs_, files_);
  SaveSnapshot save;
  save.keys.reserve(whole.keys.size());
  for (const auto& [name, v] : whole.keys) save.keys.push_back({name, v.type, v.i, v.f, v.text});
  save.files.reserve(whole.files.size());
  for (const auto& [name, content] : whole.files) save.files.push_back({name, content});
  return save;  // the maps kept both in name order
}

bool DirectorySaveAccess::Apply(const SaveSnapshot& save, std::string* error) {
  // Built in full before the store is touched. emplace keeps the first of two entries that share a
  // name.
  WholeSave whole;
  for (const SavedKey& k : save.keys)
    whole.keys.emplace(k.name, SavedValue{k.type, k.int_value, k.float_value, k.text_value});
  for (const SavedFile& f : save.files) whole.files.emplace(f.name, f.content);
  return ReplaceWholeSave(prefs_, files_, whole, error);
}

}  // namespace platform
