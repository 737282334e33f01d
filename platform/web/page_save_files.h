// PageSaveFiles: save files in and out of the browser page (platform/engine/save_file_transfer.h):
// a download of the file, and the page's file picker, whose chosen file the page's script hands
// to the game (tk_import_file in app/web/web_main.cpp).
#pragma once

#include "platform/engine/save_file_transfer.h"

namespace platform::web {

class PageSaveFiles final : public SaveFileTransfer {
 public:
  void Offer(std::string_view file_name, std::string_view bytes) override;
  void Ask() override;
};

}  // namespace platform::web
