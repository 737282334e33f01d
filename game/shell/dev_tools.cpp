/*
 * Holds small tools that work on separate state: the product registry, the preferences, one sample
 * file and a counter. The buttons reach them through the names registered in DescribeOperations,
 * while AHSave is driven by start, pause and quit. AHSave needs its Start before any write,
 * because Start sets the file name.
 */
#include "game/shell/dev_tools.h"

#include "game/data/record_file.h"

#include "game/data/stats_saver.h"
#include "game/scene/sample_scene.h"
#include "platform/engine/engine.h"
#include "platform/engine/operations.h"
#include "platform/engine/scene_fields.h"
#include "platform/log/debug_log.h"
#include "platform/prefs/preferences_store.h"
#include "platform/storage/data_directory.h"
#include "platform/storage/json_record.h"
#include "platform/text/number_format.h"
#include "platform/ui/input_field.h"

namespace game {

// ---- CheatHandler ----

void CheatHandler::DescribeFields(platform::SceneFields& f) {
  f.Ref("prod_id_field", prod_id_field);
  f.Ref("prod_count_field", prod_count_field);
}

void CheatHandler::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("GetProd", [this] { GetProd(); });
}

// Both texts are parsed and the id is checked before the registry is touched, so a refused entry
// changes nothing.
void CheatHandler::GetProd() {
  int32_t id = 0, n = 0;
  const std::string id_text = prod_id_field ? prod_id_field->text() : std::string();
  const std::string n_text = prod_count_field ? prod_count_field->text() : std::string();
  if (!platform::ParseInt32(id_text, id)) {
    log().Log("GetProd: the product id is not a whole number: \"" + id_text + "\"");
    return;
  }
  if (!platform::ParseInt32(n_text, n)) {
    log().Log("GetProd: the amount is not a whole number: \"" + n_text + "\"");
    return;
  }
  // The size is cast to a signed type so that the comparison with id stays signed.
  if (id < 0 || id >= static_cast<int32_t>(StatsSaver::_all_prods.size())) {
    log().Log("GetProd: no product " + std::to_string(id));
    return;
  }
  StatsSaver::_all_prods[id].prod_count += n;
}

// ---- DeletePlayerPreffs ----

void DeletePlayerPreffs::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("DeletePlP", [this] { DeletePlP(); });
}

void DeletePlayerPreffs::DeletePlP() {
  // The keys must go before the reload, or components starting in the new scene could still read
  // them.
  prefs().DeleteAll();
  engine().LoadScene(kSampleScene);
}

// ---- AHSave ----

void AHSave::Start() {
  sv.name = "Bram";
  sv.age = 20;
  sv2.name = "Tomas";
  sv2.age = 19;
  // The name is fixed before loading: a record that holds another name is still written back to
  // Bram.json.
  file_name_ = sv.name + ".json";
  path = files().PathOf(file_name_).string();
  // A directory or a pipe in the file's place is put aside like a damaged file.
  std::string problem;
  auto text = files().Read(file_name_, kMaxRecordFileBytes, &problem);
  // No text and no problem means there is nothing to load, so the sample values set above stay.
  if (!text && problem.empty()) return;
  // Read into a separate record, so a failed parse cannot leave sv half filled.
  Save loaded;
  // One error value covers both failures: the parser's message when there was text, else the
  // reader's problem. It is empty only when the record was read.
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

// ---- TestOverflow ----

void TestOverflow::DescribeOperations(platform::OperationTable& ops) {
  ops.Add("IncrA", [this] { IncrA(); });
}

void TestOverflow::IncrA() {
  // The sum is an int, and the cast back keeps its low 8 bits: 255 + 1 = 256 becomes 0. From the
  // starting 250, the sixth call gets there.
  a = static_cast<uint8_t>(a + 1);
  log().Log("A = " + std::to_string(a));
}

}  // namespace game
