// The version of this build and the commit it was built from (the commit is read at build time;
// "unknown" when the sources were not a git checkout).
#pragma once

#include <string>

namespace app {

std::string BuildVersion();  // "0.1.0"
std::string BuildCommit();   // "1a2b3c4d5e6f", "1a2b3c4d5e6f-modified" or "unknown"
// "0.1.0 (1a2b3c4d5e6f)": what --version and the settings panel show.
std::string VersionText();

}  // namespace app
