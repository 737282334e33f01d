#include "platform/ads/disabled_ad_service.h"

#include <string>
#include <utility>

namespace platform {

void DisabledAdService::Initialize(std::string_view, bool, AdInitListener* listener) {
  if (!listener) return;
  pending_.push_back({ListenerIdentity(listener), [listener] {
    listener->OnInitializationFailed(AdInitError::InternalError, "ads disabled");
  }, next_seq_++});
}

void DisabledAdService::Load(std::string_view unit, AdLoadListener* listener) {
  if (!listener) return;
  pending_.push_back({ListenerIdentity(listener), [listener, unit = std::string(unit)] {
    listener->OnAdFailedToLoad(unit, AdLoadError::NoFill, "ads disabled");
  }, next_seq_++});
}

void DisabledAdService::Show(std::string_view unit, AdShowListener* listener) {
  if (!listener) return;
  pending_.push_back({ListenerIdentity(listener), [listener, unit = std::string(unit)] {
    listener->OnShowFailure(unit, AdShowError::NotReady, "ads disabled");
  }, next_seq_++});
}

void DisabledAdService::DispatchPending(double) {
  // Only what was queued before this dispatch; a callback that asks again is answered at the
  // next one. Each answer is taken off the queue before it runs, so a Forget from inside a
  // callback still removes the answers that are left.
  const uint64_t cutoff = next_seq_;
  while (!pending_.empty() && pending_.front().seq < cutoff) {
    Pending p = std::move(pending_.front());
    pending_.pop_front();
    p.deliver();
  }
}

void DisabledAdService::Forget(const void* listener) {
  std::erase_if(pending_, [listener](const Pending& p) { return p.listener == listener; });
}

}  // namespace platform
