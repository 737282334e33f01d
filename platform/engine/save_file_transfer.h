// SaveFileTransfer: where the platform lets the player take a save file out of the game and pick
// one to bring in, through its own dialogs. The browser page has one (a download, the file
// picker); the desktop has `tapkitchen save export` and `save import` instead, and no transfer,
// so the settings panel shows the two buttons only where there is one.
#pragma once

#include <string_view>

namespace platform {

class SaveFileTransfer {
 public:
  virtual ~SaveFileTransfer() = default;
  // Hands `bytes` to the player as a file named `file_name` (a download).
  virtual void Offer(std::string_view file_name, std::string_view bytes) = 0;
  // Asks the player for a file; the platform hands the chosen file's bytes to the game later,
  // on its own (the page calls the settings panel's ImportSaveFile).
  virtual void Ask() = 0;
};

}  // namespace platform
