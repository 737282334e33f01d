/*
 * Records stretches without progress, with Progress and Finish both ending the current one through
 * Close.
 */
#include "app/stall_finder.h"

namespace app {

void StallFinder::Progress(double t) { Close(t); }

void StallFinder::Waiting(double t, const std::string& what) {
  last_wait_ = what;
  if (open_ || t - last_progress_ < kStallSeconds) return;
  stalls_.push_back(Stall{last_progress_, t, what});
  open_ = true;
}

void StallFinder::Finish(double end) { Close(end); }

void StallFinder::Close(double t) {
  if (open_) {
    stalls_.back().to = t;
    open_ = false;
  } else if (t - last_progress_ >= kStallSeconds) {
    // No Waiting call came after the limit: progress at 0 and then at 7500 s still gives a stall.
    stalls_.push_back(Stall{last_progress_, t, last_wait_.empty() ? "nothing reported" : last_wait_});
  }
  last_progress_ = t;
}

}  // namespace app
