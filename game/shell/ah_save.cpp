#include "game/shell/ah_save.h"

#include <optional>
#include <utility>

#include "game/data/record_file.h"
#include "platform/log/debug_log.h"
#include "platform/storage/data_directory.h"
#include "platform/storage/json_record.h"

namespace game {

void AHSave::Start() {
  sv.name = kSampleName;
  sv.age = 20;
  sv2.name = "Tomas";
  sv2.age = 19;
  file_name_ = sv.name + ".json";
  path = files().PathOf(file_name_).string();
  // A directory or a pipe in the file's place is put aside like a damaged file.
  std::string problem;
  platform::FileFault fault;
  auto text = files().Read(file_name_, kMaxRecordFileBytes, &problem, &fault);
  if (!text && problem.empty()) return;
  if (!text && fault == platform::FileFault::Unreachable) {
    files().Unreadable(file_name_, problem);  // not damage: kept as it is
    file_name_.clear();                       // and never written over
    return;
  }
  Save loaded;
  std::optional<std::string> error =
      text ? platform::ReadRecord(*text, loaded) : std::optional<std::string>(problem);
  if (error) {
    // A damaged sample file is put aside, so the next save writes a good one.
    log().Warn("AHSave: " + file_name_ + " " + *error + "; moved aside");
    files().MoveAside(file_name_);
    return;
  }
  sv = std::move(loaded);
  log().Log("Добро пожаловать: " + sv.name + "\nВаш возраст: " + std::to_string(sv.age));
}

void AHSave::OnApplicationPause(bool paused) {
  if (paused) Write();
}

void AHSave::Write() {
  if (file_name_.empty()) return;  // not started
  files().ReplaceAtomically(file_name_, platform::WriteRecord(sv, platform::JsonStyle::Compact));
}

}  // namespace game
