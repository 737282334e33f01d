/*
 * Finds keys and files by binary search, which works only while both lists are in name order, so
 * call Sort after adding or renaming entries.
 */
#include "platform/save/save_snapshot.h"

#include <algorithm>

namespace platform {

namespace {

template <class T>
const T* FindByName(const std::vector<T>& items, std::string_view name) {
  auto it = std::lower_bound(items.begin(), items.end(), name,
                             [](const T& item, std::string_view n) { return item.name < n; });
  // lower_bound gives the first name not below the wanted one: "b" in {"a", "c"} lands on "c",
  // hence the equality test.
  return it != items.end() && it->name == name ? &*it : nullptr;
}

}  // namespace

const SavedKey* SaveSnapshot::FindKey(std::string_view name) const { return FindByName(keys, name); }

const SavedFile* SaveSnapshot::FindFile(std::string_view name) const {
  return FindByName(files, name);
}

void SaveSnapshot::Sort() {
  const auto by_name = [](const auto& a, const auto& b) { return a.name < b.name; };
  std::sort(keys.begin(), keys.end(), by_name);
  std::sort(files.begin(), files.end(), by_name);
}

}  // namespace platform
