#include "platform/prefs/grouped_commit_store.h"

#include <algorithm>

namespace platform {

GroupedCommitStore::GroupedCommitStore(std::unique_ptr<PreferencesStore> inner,
                                       int64_t units_per_commit)
    : inner_(std::move(inner)), units_per_commit_(std::max<int64_t>(1, units_per_commit)) {}

GroupedCommitStore::~GroupedCommitStore() {
  if (open_units_ > 0) inner_->CommitChanges();
}

void GroupedCommitStore::CommitChanges() {
  if (++open_units_ < units_per_commit_) return;
  open_units_ = 0;
  inner_->CommitChanges();
}

void GroupedCommitStore::Checkpoint() {
  // The store beneath commits what is open before it makes its file complete.
  open_units_ = 0;
  inner_->Checkpoint();
}

}  // namespace platform
