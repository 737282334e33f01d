/*
 * Maps each ad enum value to a fixed name through one switch per enum. The results point to string
 * literals, so they stay valid for the whole run and must not be freed.
 */
#include "platform/ads/ad_service.h"

namespace platform {

// The names of the values, as the game writes them into its debug lines.
const char* ToString(AdInitError e) {
  // Without a default label, a compiler that checks switches over enums can point out a value that
  // has no case.
  switch (e) {
    case AdInitError::Unknown: return "Unknown";
    case AdInitError::InternalError: return "InternalError";
    case AdInitError::InvalidArgument: return "InvalidArgument";
    case AdInitError::AdBlockerDetected: return "AdBlockerDetected";
  }
  return "Unknown";
}

const char* ToString(AdLoadError e) {
  switch (e) {
    case AdLoadError::Unknown: return "Unknown";
    case AdLoadError::InitializeFailed: return "InitializeFailed";
    case AdLoadError::InternalError: return "InternalError";
    case AdLoadError::InvalidArgument: return "InvalidArgument";
    case AdLoadError::NoFill: return "NoFill";
    case AdLoadError::Timeout: return "Timeout";
  }
  // Reached by a number that matches no case; the text is then the same as for a real Unknown.
  return "Unknown";
}

const char* ToString(AdShowError e) {
  switch (e) {
    case AdShowError::Unknown: return "Unknown";
    case AdShowError::NotInitialized: return "NotInitialized";
    case AdShowError::NotReady: return "NotReady";
    case AdShowError::VideoPlayerError: return "VideoPlayerError";
    case AdShowError::InvalidArgument: return "InvalidArgument";
    case AdShowError::NoConnection: return "NoConnection";
    case AdShowError::AlreadyShowing: return "AlreadyShowing";
    case AdShowError::InternalError: return "InternalError";
  }
  return "Unknown";
}

const char* ToString(AdCompletion c) {
  switch (c) {
    case AdCompletion::Skipped: return "Skipped";
    case AdCompletion::Completed: return "Completed";
    case AdCompletion::Unknown: return "Unknown";
  }
  // Keeps the function from ending without a return value, which would be undefined behaviour.
  return "Unknown";
}

}  // namespace platform
