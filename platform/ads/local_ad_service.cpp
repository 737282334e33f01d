/*
 * Plays an ad network with a queue and a clock of its own. Requests do not call their listener
 * directly: they queue a closure with a due time and a sequence number, and DispatchPending
 * advances the clock and runs what is due. At most one show is held in current_, first through its
 * lead time, then through its countdown, until Close empties it and queues the completion. Present
 * copies that state to the card on the attached scene, whose clicks come back through
 * OverlayClicked. Initialize has to come before Load, and a load must be delivered before Show
 * accepts the unit.
 */
#include "platform/ads/local_ad_service.h"

#include <algorithm>
#include <utility>

#include "platform/ads/ad_card.h"

namespace platform {

namespace {
// The card's words, one set per language.
struct CardTexts {
  const char* badge;
  const char* interstitial_title;
  const char* rewarded_title;
  const char* interstitial_caption;
  const char* rewarded_caption;
  const char* skip;
};
// The values go by position: badge, the two titles, the two captions, skip, with the
// interstitial's before the rewarded one's.
constexpr CardTexts kRussian{"Реклама", "Реклама", "Видео с наградой", "Здесь могла быть реклама",
                             "Награда через", "Пропустить"};
constexpr CardTexts kEnglish{"AD", "Advertisement", "Rewarded video", "An ad would be here",
                             "Reward in", "Skip"};
// The Skip button of the rewarded card, low in the middle of the canvas.
constexpr Rect kSkipButton{170, 760, 200, 64};
}  // namespace

LocalAdService::LocalAdService(Settings settings) : settings_(std::move(settings)) {}

bool LocalAdService::IsRewardedUnit(std::string_view unit) const {
  return std::find(settings_.rewarded_units.begin(), settings_.rewarded_units.end(), unit) !=
         settings_.rewarded_units.end();
}

bool LocalAdService::IsLoaded(std::string_view unit) const {
  return loaded_.find(unit) != loaded_.end();
}

void LocalAdService::Queue(const void* listener, std::function<void()> deliver, double delay) {
  // With no delay the entry is due at the very next dispatch; a delay of 0.5 queued at time 2.0
  // makes it due at 2.5.
  pending_.push_back({listener, std::move(deliver), now_ + delay, next_seq_++});
}

void LocalAdService::Initialize(std::string_view game_id, bool /*test_mode*/,
                                AdInitListener* listener) {
  // Nothing to reach: the stand-in is ready at once and says so at the next dispatch.
  initialized_ = true;
  game_id_.assign(game_id);
  Queue(IdentityOf(listener), [listener] {
    if (listener) listener->OnInitializationComplete();
  });
}

void LocalAdService::Load(std::string_view unit, AdLoadListener* listener) {
  std::string u(unit);
  // Initialize sets the flag before its callback is delivered, so a Load made right after it in
  // the same frame is accepted.
  if (!initialized_) {
    Queue(IdentityOf(listener), [listener, u] {
      if (listener)
        listener->OnAdFailedToLoad(u, AdLoadError::InitializeFailed,
                                   "the ad service was not initialised");
    });
    return;
  }
  if (u.empty()) {
    Queue(IdentityOf(listener), [listener, u] {
      if (listener) listener->OnAdFailedToLoad(u, AdLoadError::InvalidArgument, "empty ad unit");
    });
    return;
  }
  Queue(
      IdentityOf(listener),
      [this, listener, u] {
        // The unit counts as loaded only when this entry is delivered; a Show before then fails
        // with NotReady. That is why a load without a listener is queued as well.
        loaded_.insert(u);
        if (listener) listener->OnAdLoaded(u);
      },
      settings_.load_seconds);
}

void LocalAdService::Show(std::string_view unit, AdShowListener* listener) {
  std::string u(unit);
  const void* id = IdentityOf(listener);
  // current_ is set during the lead time too, so a second show is refused before the first card is
  // visible.
  if (current_) {
    Queue(id, [listener, u] {
      if (listener)
        listener->OnShowFailure(u, AdShowError::AlreadyShowing, "another ad is on screen");
    });
    return;
  }
  if (!IsLoaded(u)) {
    Queue(id, [listener, u] {
      if (listener) listener->OnShowFailure(u, AdShowError::NotReady, "the ad unit is not loaded");
    });
    return;
  }
  const CardTexts& words = settings_.english && settings_.english() ? kEnglish : kRussian;
  AdOverlay card;
  card.rewarded = IsRewardedUnit(u);
  card.unit = u;
  card.badge = words.badge;
  card.title = card.rewarded ? words.rewarded_title : words.interstitial_title;
  card.caption = card.rewarded ? words.rewarded_caption : words.interstitial_caption;
  card.seconds_total = static_cast<float>(card.rewarded ? settings_.rewarded_seconds
                                                        : settings_.interstitial_seconds);
  card.seconds_left = card.seconds_total;
  if (card.rewarded) {
    card.skip_button = kSkipButton;
    card.skip_caption = words.skip;
  }
  // A negative lead setting counts as 0, and a rewarded card does not wait at all.
  const double lead = card.rewarded ? 0 : std::max(0.0, settings_.interstitial_lead_seconds);
  current_ = Showing{std::move(card), lead, listener, id};
  ++shows_started_;
  Queue(
      id,
      [listener, u] {
        if (listener) listener->OnShowStart(u);
      },
      lead);
  Present();
}

void LocalAdService::Close(AdCompletion state) {
  if (!current_) return;
  Showing done = std::move(*current_);
  // Emptied before the completion is queued, so a listener may start another show from
  // OnShowComplete.
  current_.reset();
  AdShowListener* listener = done.listener;
  std::string u = done.card.unit;
  // A forgotten listener gets nothing; the card still closes.
  if (!listener) return;
  Queue(done.identity, [listener, u, state] { listener->OnShowComplete(u, state); });
}

void LocalAdService::DispatchPending(double frame_seconds) {
  if (frame_seconds > 0) now_ += frame_seconds;
  if (current_ && current_->lead_left > 0) {
    // The countdown does not move in this dispatch, and any overshoot is dropped: a lead of 0.1
    // with a frame of 0.25 still leaves the card its full time.
    current_->lead_left -= frame_seconds;
  } else if (current_) {
    current_->card.seconds_left =
        std::max(0.0f, current_->card.seconds_left - static_cast<float>(frame_seconds));
    // This runs before the cutoff is taken, so the completion it queues is delivered within the
    // same dispatch.
    if (current_->card.seconds_left <= 0) Close(AdCompletion::Completed);
  }
  // Deliver what is due and was queued before this point, oldest first; a callback that queues
  // another (a listener that loads again from its completion) waits for the next dispatch. Each
  // entry is taken off the queue before it runs, so a Forget from inside a callback still applies.
  const uint64_t cutoff = next_seq_;
  for (;;) {
    // Searches the whole queue because delays differ: a load due at 0.5 must not hold back a
    // failure queued behind it that is due at 0.1. The search restarts after each delivery, since
    // a callback may add or erase entries and invalidate the iterator.
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) {
      return p.seq < cutoff && p.due <= now_;
    });
    if (it == pending_.end()) break;
    Pending p = std::move(*it);
    pending_.erase(it);
    p.deliver();
  }
  Present();
}

void LocalAdService::AttachScene(Scene* scene) {
  scene_ = scene;
  // The flag speaks of the old scene. Cleared, it lets Present put a running card up on the new
  // one without hiding anything there first.
  presented_ = false;
  Present();
}

void LocalAdService::Present() {
  if (!scene_) return;
  std::optional<AdOverlay> card = overlay();
  if (card) {
    // The callback holds this service, so the service must outlive any click on the card.
    AdCard::Show(*scene_, *card, [this](bool on_skip) { OverlayClicked(on_skip); });
    presented_ = true;
  } else if (presented_) {
    AdCard::Hide(*scene_);
    presented_ = false;
  }
}

void LocalAdService::Forget(const void* listener) {
  // Requests made without a listener are queued under null; without this check they would be
  // erased, and their loads lost.
  if (!listener) return;
  std::erase_if(pending_, [listener](const Pending& p) { return p.listener == listener; });
  // The ad itself runs on; Close then finds no listener and queues nothing.
  if (current_ && current_->identity == listener) current_->listener = nullptr;
}

std::optional<AdOverlay> LocalAdService::overlay() const {
  if (!current_ || current_->lead_left > 0) return std::nullopt;
  return current_->card;
}

void LocalAdService::OverlayClicked(bool on_skip) {
  if (!current_ || current_->lead_left > 0) return;
  if (current_->card.rewarded) {
    if (on_skip) Close(AdCompletion::Skipped);
  } else {
    // An interstitial closes on any click; closed before its time, it was not watched through.
    Close(current_->card.seconds_left > 0 ? AdCompletion::Skipped : AdCompletion::Completed);
  }
  Present();
}

void LocalAdService::OverlayClickedAt(float x, float y) {
  if (!current_ || current_->lead_left > 0) return;
  OverlayClicked(current_->card.rewarded && current_->card.skip_button.Contains(x, y));
}

}  // namespace platform
