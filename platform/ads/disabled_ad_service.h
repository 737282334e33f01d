// DisabledAdService (--no-ads): initialisation, every load and every show fail at the next
// dispatch, so the game's failure paths (which still give the promised rewards) run as they would
// without a network.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/ads/ad_service.h"

namespace platform {

class DisabledAdService final : public AdService {
 public:
  void Initialize(std::string_view game_id, bool test_mode, AdInitListener* listener) override;
  void Load(std::string_view unit, AdLoadListener* listener) override;
  void Show(std::string_view unit, AdShowListener* listener) override;
  void DispatchPending(double frame_seconds) override;
  void Forget(const void* listener) override;

 private:
  struct Pending {
    const void* listener;
    std::function<void()> deliver;
    uint64_t seq = 0;  // callbacks queued during a dispatch wait for the next one
  };
  uint64_t next_seq_ = 0;
  std::deque<Pending> pending_;
};

}  // namespace platform
