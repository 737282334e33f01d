#include "app/build_version.h"

#include "app/build_commit.h"  // generated into the build directory

#ifndef TK_VERSION
#define TK_VERSION "0.0.0"
#endif

namespace app {

std::string BuildVersion() { return TK_VERSION; }

std::string BuildCommit() { return TK_COMMIT; }

std::string VersionText() { return BuildVersion() + " (" + BuildCommit() + ")"; }

}  // namespace app
