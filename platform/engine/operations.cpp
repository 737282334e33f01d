/*
 * Puts operations into the shared map under "prefix.name", wrapping those without an argument so
 * that callers invoke both kinds alike.
 */
#include "platform/engine/operations.h"

namespace platform {

void OperationTable::Add(std::string_view name, std::function<void()> fn) {
  std::string full = prefix_ + "." + std::string(name);
  // try_emplace keeps the first entry when a name is added twice.
  out_.try_emplace(std::move(full), Operation{[fn = std::move(fn)](int) { fn(); }, false});
}

void OperationTable::Add(std::string_view name, std::function<void(int)> fn) {
  std::string full = prefix_ + "." + std::string(name);
  out_.try_emplace(std::move(full), Operation{std::move(fn), true});
}

}  // namespace platform
