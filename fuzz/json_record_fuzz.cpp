// Fuzzes the JSON record readers with the records the game keeps in files. The first byte picks
// the record, the rest is the file's text. Besides "never crash, never throw", it checks what the
// game relies on when it loads a file:
//   - a record that was read has only finite numbers (a NaN or infinity would spread into money
//     and prices);
//   - a failed overlay leaves the record exactly as it was (the game keeps its built-in record);
//   - what was read writes back to text that reads again to the same record (a save is loadable).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "game/data/dish.h"
#include "game/data/product.h"
#include "game/kitchen/order.h"
#include "platform/storage/json_record.h"

namespace {

// Every field type the record helpers support, so the readers are covered beyond what today's
// records use.
struct AllTypes {
  bool flag = true;
  int32_t small = 7;
  int64_t big = -9;
  float single = 1.5f;
  double wide = 2.25;
  std::string text = "x";
  std::vector<int32_t> list{1, 2};
  template <class V>
  void Fields(V& v) {
    v("flag", flag);
    v("small", small);
    v("big", big);
    v("single", single);
    v("wide", wide);
    v("text", text);
    v("list", list);
  }
};

[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "json_record_fuzz: %s\ninput: %.*s\n", what, static_cast<int>(text.size()),
               text.data());
  std::abort();
}

struct FiniteCheck {
  bool ok = true;
  template <class T>
  void operator()(const char*, const T& value) {
    if constexpr (std::is_floating_point_v<T>) ok = ok && std::isfinite(value);
  }
};

template <class R>
bool AllFinite(R& record) {
  FiniteCheck check;
  record.Fields(check);
  return check.ok;
}

template <class R>
void Exercise(std::string_view text, R fresh) {
  // A new record from the text.
  R read = fresh;
  if (!platform::ReadRecord(text, read, fresh)) {
    if (!AllFinite(read)) Fail("a record was read with a number that is not finite", text);
    const std::string saved = platform::WriteRecord(read);
    R again;
    if (platform::ReadRecord(saved, again, fresh)) Fail("a written record does not read back", text);
    if (platform::WriteRecord(again) != saved) Fail("a record changed on its way through a file", text);
    const std::string compact = platform::WriteRecord(read, platform::JsonStyle::Compact);
    R again_compact;
    if (platform::ReadRecord(compact, again_compact, fresh) ||
        platform::WriteRecord(again_compact) != saved)
      Fail("a compact record does not read back", text);
  }

  // The text laid over an existing record.
  R live = fresh;
  const std::string before = platform::WriteRecord(live);
  if (platform::OverlayRecord(text, live)) {
    if (platform::WriteRecord(live) != before) Fail("a failed overlay changed the record", text);
  } else if (!AllFinite(live)) {
    Fail("an overlay left a number that is not finite", text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: Exercise(text, AllTypes{}); break;
    case 1: Exercise(text, game::Order{}); break;
    case 2: Exercise(text, game::Product(3, 0, 1)); break;
    case 3: Exercise(text, game::Dish(5, 2)); break;
  }
  return 0;
}
