/*
 * Two stores carry the data here: a log of requests and a queue of callbacks. Initialize, Load and
 * Show append to the log; an Answer* call looks up the newest matching entry and queues a callback
 * for its listener; DispatchPending then runs the queue. A request has to come before its answer,
 * since an answer without a match is dropped. Forget works on both stores, so neither a queued nor
 * a later answer reaches that listener.
 */
#include "platform/ads/fake_ad_service.h"

#include <string>
#include <utility>

namespace platform {

void FakeAdService::Initialize(std::string_view game_id, bool test_mode, AdInitListener* listener) {
  Request r{Request::Initialize, std::string(game_id), test_mode, ListenerIdentity(listener)};
  r.init_listener = listener;
  requests_.push_back(std::move(r));
}

void FakeAdService::Load(std::string_view unit, AdLoadListener* listener) {
  Request r{Request::Load, std::string(unit), false, ListenerIdentity(listener)};
  r.load_listener = listener;
  requests_.push_back(std::move(r));
  // The load is in the log as well, so an AnswerLoaded for it queues a second callback.
  if (auto_load && listener)
    Queue(ListenerIdentity(listener),
          [listener, u = std::string(unit)] { listener->OnAdLoaded(u); });
}

void FakeAdService::Show(std::string_view unit, AdShowListener* listener) {
  Request r{Request::Show, std::string(unit), false, ListenerIdentity(listener)};
  r.show_listener = listener;
  requests_.push_back(std::move(r));
}

void FakeAdService::Queue(const void* listener, std::function<void()> deliver) {
  pending_.push_back({listener, std::move(deliver), next_seq_++});
}

void FakeAdService::DispatchPending(double) {
  // Answers queued before this dispatch only; each is taken off the queue before it runs, so a
  // Forget from inside a callback still removes the answers that are left.
  const uint64_t cutoff = next_seq_;
  // Numbers rise along the queue, so checking the front is enough. With 4 and 5 queued the cutoff
  // is 6; a callback that queues number 6 ends the loop there.
  while (!pending_.empty() && pending_.front().seq < cutoff) {
    Pending p = std::move(pending_.front());
    pending_.pop_front();
    p.deliver();
  }
}

void FakeAdService::Forget(const void* listener) {
  if (!listener) return;
  std::erase_if(pending_, [listener](const Pending& p) { return p.listener == listener; });
  // A forgotten listener may be gone: a later Answer* to its requests is dropped.
  for (Request& r : requests_) {
    // The entry itself stays, so CountOf still counts requests of forgotten listeners.
    if (r.listener != listener) continue;
    r.init_listener = nullptr;
    r.load_listener = nullptr;
    r.show_listener = nullptr;
  }
}

std::size_t FakeAdService::CountOf(Request::Kind kind, std::string_view arg) const {
  std::size_t n = 0;
  for (const Request& r : requests_)
    if (r.kind == kind && (arg.empty() || r.arg == arg)) ++n;
  return n;
}

// Searches from the back, so of several equal requests the newest wins. The pointer leads into
// requests_ and is good only until the next request or ClearRequests.
const FakeAdService::Request* FakeAdService::Latest(Request::Kind kind, std::string_view arg) const {
  for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
    if (it->kind == kind && (arg.empty() || it->arg == arg)) return &*it;
  return nullptr;
}

void FakeAdService::AnswerInitialized(bool ok) {
  const Request* r = Latest(Request::Initialize, {});
  if (!r || !r->init_listener) return;
  // The callback captures this copy, not the request, which may have moved or been cleared by the
  // time of dispatch.
  AdInitListener* l = r->init_listener;
  if (ok)
    Queue(r->listener, [l] { l->OnInitializationComplete(); });
  else
    Queue(r->listener, [l] { l->OnInitializationFailed(AdInitError::InternalError, "fake failure"); });
}

void FakeAdService::AnswerLoaded(std::string_view unit, bool ok) {
  const Request* r = Latest(Request::Load, unit);
  if (!r || !r->load_listener) return;
  AdLoadListener* l = r->load_listener;
  std::string u(unit);
  if (ok)
    Queue(r->listener, [l, u] { l->OnAdLoaded(u); });
  else
    Queue(r->listener, [l, u] { l->OnAdFailedToLoad(u, AdLoadError::NoFill, "fake no fill"); });
}

void FakeAdService::AnswerShown(std::string_view unit, AdCompletion state) {
  const Request* r = Latest(Request::Show, unit);
  if (!r || !r->show_listener) return;
  AdShowListener* l = r->show_listener;
  std::string u(unit);
  // A watched ad: it starts, then completes in the given state.
  Queue(r->listener, [l, u] { l->OnShowStart(u); });
  // Queued as an entry of its own, so a Forget from inside OnShowStart still cancels the
  // completion.
  Queue(r->listener, [l, u, state] { l->OnShowComplete(u, state); });
}

void FakeAdService::AnswerShowFailed(std::string_view unit) {
  const Request* r = Latest(Request::Show, unit);
  if (!r || !r->show_listener) return;
  AdShowListener* l = r->show_listener;
  std::string u(unit);
  Queue(r->listener, [l, u] { l->OnShowFailure(u, AdShowError::NotReady, "fake show failure"); });
}

}  // namespace platform
