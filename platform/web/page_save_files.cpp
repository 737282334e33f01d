/*
 * Passes both requests straight to the page's script and keeps no state.
 */
#include "platform/web/page_save_files.h"

#include <emscripten.h>

#include <string>

// Unlike a subarray, slice copies the bytes, so the page's data outlives the caller's buffer.
EM_JS(void, tk_js_offer_file, (const char* name, const char* bytes, int len), {
  tkFiles.offer(UTF8ToString(name), HEAPU8.slice(bytes, bytes + len));
});
EM_JS(void, tk_js_ask_file, (), { tkFiles.ask(); });

namespace platform::web {

void PageSaveFiles::Offer(std::string_view file_name, std::string_view bytes) {
  // The script reads the name up to a zero byte, which a string_view need not have.
  const std::string name(file_name);
  tk_js_offer_file(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
}

void PageSaveFiles::Ask() { tk_js_ask_file(); }

}  // namespace platform::web
