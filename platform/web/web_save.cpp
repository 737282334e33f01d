#include "platform/web/web_save.h"

#include <emscripten.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/log/debug_log.h"
#include "platform/prefs/platform_save.h"
#include "platform/prefs/saved_value_text.h"
#include "platform/save/backup_shelf.h"
#include "platform/web/indexed_db_sink.h"

EM_JS(void, tk_js_persist, (const char* json, int len), {
  tkSave.persist(UTF8ToString(json, len));
});
EM_JS(int, tk_js_save_failing, (), { return tkSave.failing() ? 1 : 0; });
EM_JS(void, tk_js_backup, (const char* name, const char* bytes, int len, int present), {
  tkSave.backup(UTF8ToString(name), present ? UTF8ToString(bytes, len) : null);
});

namespace platform::web {

namespace {

constexpr const char* kBootKeys = "/boot/keys.json";

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

void LoadKeys(const std::string& json, SavedStore& store, DebugLog& log) {
  if (json.empty()) return;
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) {
    log.Warn("Prefs: the stored keys are not readable; starting from the defaults");
    return;
  }
  for (const auto& [key, value] : doc.items()) {
    if (value.is_string()) {
      LoadEncoded(store, key, value.get<std::string>(), log);
    } else if (value.is_object() && value.contains("damaged") && value["damaged"].is_string()) {
      // What the script found wrong before it could be handed over (platform/web/site).
      log.Warn("Prefs: key \"" + key + "\" holds " + value["damaged"].get<std::string>() +
               " and is ignored");
    } else {
      LoadEncoded(store, key, value.dump(), log);  // foreign: logged and ignored
    }
  }
}

}  // namespace platform::web

namespace platform {

std::unique_ptr<SavedStore> OpenPlatformSave(const DataDirectory&, DebugLog& log, std::string*) {
  // Each unit goes to the page's script, which writes it in one transaction.
  auto sink = std::make_unique<web::IndexedDbSink>(
      [](const std::string& json) { tk_js_persist(json.data(), static_cast<int>(json.size())); },
      [] { return tk_js_save_failing() != 0; });
  auto store = std::make_unique<SavedStore>(log, std::move(sink));
  web::LoadKeys(web::ReadFile(web::kBootKeys), *store, log);
  return store;
}

bool PlatformLocksDataDirectory() { return false; }

std::unique_ptr<BackupShelf> OpenPlatformShelf(const std::filesystem::path& data_dir, DebugLog& log) {
  // The page's script put the stored backups into the folder before the start; each file the
  // shelf writes or removes goes to the page's IndexedDB too (with the next unit's transaction).
  auto shelf = std::make_unique<BackupShelf>(data_dir, log, BackupShelf::Writes::OnCaller);
  shelf->SetOnChange([](const std::string& file, const std::optional<std::string>& content) {
    tk_js_backup(file.c_str(), content ? content->data() : nullptr,
                 content ? static_cast<int>(content->size()) : 0, content ? 1 : 0);
  });
  return shelf;
}

}  // namespace platform
