// FakeAdService: records every request and lets a test decide what the service answers. Nothing
// is answered by itself; answers queued with the Answer* calls are delivered at the next
// DispatchPending (the next frame), as a real service delivers on the main thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ads/ad_service.h"

namespace platform {

class FakeAdService final : public AdService {
 public:
  struct Request {
    enum Kind { Initialize, Load, Show } kind;
    std::string arg;  // game id or ad unit
    bool test_mode = false;
    // The listener object's most-derived address (what Forget compares against).
    const void* listener = nullptr;
    // The listener as passed; cleared by Forget so that a later Answer* never reaches it.
    AdInitListener* init_listener = nullptr;
    AdLoadListener* load_listener = nullptr;
    AdShowListener* show_listener = nullptr;
  };

  void Initialize(std::string_view game_id, bool test_mode, AdInitListener* listener) override;
  void Load(std::string_view unit, AdLoadListener* listener) override;
  void Show(std::string_view unit, AdShowListener* listener) override;
  void DispatchPending(double frame_seconds) override;
  void Forget(const void* listener) override;

  const std::vector<Request>& requests() const { return requests_; }
  std::size_t CountOf(Request::Kind kind, std::string_view arg = {}) const;
  void ClearRequests() { requests_.clear(); }

  // Answer the latest request of that kind (for that unit) at the next dispatch.
  void AnswerInitialized(bool ok = true);
  void AnswerLoaded(std::string_view unit, bool ok = true);
  void AnswerShown(std::string_view unit, AdCompletion state);
  void AnswerShowFailed(std::string_view unit);
  // When set, every Load is answered "loaded" at the next dispatch (the usual happy path).
  bool auto_load = false;

 private:
  struct Pending {
    const void* listener;
    std::function<void()> deliver;
    uint64_t seq = 0;  // callbacks queued during a dispatch wait for the next one
  };
  uint64_t next_seq_ = 0;
  const Request* Latest(Request::Kind kind, std::string_view arg) const;
  void Queue(const void* listener, std::function<void()> deliver);
  std::vector<Request> requests_;
  std::deque<Pending> pending_;
};

}  // namespace platform
