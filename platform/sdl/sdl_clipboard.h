// SdlClipboard: the desktop's clipboard, for the save code's copy and paste buttons. Needs SDL's
// video subsystem, so the window sets it on the engine while it runs.
#pragma once

#include "platform/engine/clipboard.h"

namespace platform::sdl {

class SdlClipboard final : public Clipboard {
 public:
  std::string GetText() const override;
  bool SetText(std::string_view text) override;
};

}  // namespace platform::sdl
