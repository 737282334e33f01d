// JSON records: plain structs that list their public fields, in declaration order, through
//
//   template <class V> void Fields(V& v) { v("prod_type", prod_type); v("prod_count", prod_count); }
//
// WriteRecord serializes them (indented by 4 spaces, or compact) with the fields in that order.
// ReadRecord makes a new record from text; OverlayRecord writes the fields present in the text
// onto an existing record. Missing fields keep their values, unknown fields are ignored. Text that
// is not the record (not JSON, not an object, a field of the wrong type, an integer out of range,
// a number that is not finite) is reported as an error string, never thrown.
//
// Supported field types: bool, int32_t, int64_t, float, double, std::string, std::vector<int32_t>.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

enum class JsonStyle { Indented, Compact };

namespace json_detail {

using Json = nlohmann::ordered_json;

struct Writer {
  Json* out;
  template <class T>
  void operator()(const char* name, const T& value) {
    if constexpr (std::is_floating_point_v<T>) {
      // JSON has no infinity or NaN; such a value is written as null and read back as an error,
      // so the caller's default stands in.
      if (!std::isfinite(value)) {
        (*out)[name] = nullptr;
      } else if constexpr (std::is_same_v<T, float>) {
        // The float's own shortest digits (19.99998, not 19.999980926513672): the double that
        // those digits name reads back as the same float.
        char buf[32];
        auto res = std::to_chars(buf, buf + sizeof buf, value);
        double d = 0;
        std::from_chars(buf, res.ptr, d);
        (*out)[name] = d;
      } else {
        (*out)[name] = value;
      }
    } else {
      (*out)[name] = value;
    }
  }
};

template <class T>
bool ReadValue(const Json& j, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
  } else if constexpr (std::is_integral_v<T>) {
    static_assert(std::is_signed_v<T>, "integer fields are int32_t or int64_t");
    if (j.is_number_integer()) {
      if (j.is_number_unsigned()) {
        auto v = j.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
        out = static_cast<T>(v);
        return true;
      }
      auto v = j.get<int64_t>();
      if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
          v > static_cast<int64_t>(std::numeric_limits<T>::max()))
        return false;
      out = static_cast<T>(v);
      return true;
    }
    if (j.is_number_float()) {  // 3.0 is accepted as 3; 3.5 is not an integer
      double d = j.get<double>();
      if (!std::isfinite(d) || std::trunc(d) != d) return false;
      // The upper bound is -min (2^31, 2^63), exact as a double; max() as a double rounds up
      // to that same value for 64 bits, so comparing with it would let 2^63 through.
      constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
      if (d < lo || d >= -lo) return false;
      out = static_cast<T>(d);
      return true;
    }
    return false;
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    if (!std::isfinite(d)) return false;
    // A float takes every double that rounds to a finite float: up to FLT_MAX plus half an ulp
    // (FLT_MAX's own shortest digits, 3.4028235e38, lie just above FLT_MAX).
    constexpr double kFloatLimit = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
    if (std::is_same_v<T, float> && !(std::fabs(d) < kFloatLimit)) return false;
    out = static_cast<T>(d);
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
  } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
    if (!j.is_array()) return false;
    std::vector<int32_t> values;
    values.reserve(j.size());
    for (const auto& item : j) {
      int32_t v = 0;
      if (!ReadValue(item, v)) return false;
      values.push_back(v);
    }
    out = std::move(values);
    return true;
  } else {
    static_assert(sizeof(T) == 0, "unsupported JSON record field type");
  }
}

struct Reader {
  const Json* in;
  std::string* error;
  template <class T>
  void operator()(const char* name, T& value) {
    if (!error->empty()) return;
    auto it = in->find(name);
    if (it == in->end()) return;
    T parsed = value;
    if (!ReadValue(*it, parsed)) {
      *error = std::string("field \"") + name + "\" has a wrong type or value";
      return;
    }
    value = std::move(parsed);
  }
};

}  // namespace json_detail

template <class R>
std::string WriteRecord(const R& record, JsonStyle style = JsonStyle::Indented) {
  json_detail::Json j = json_detail::Json::object();
  json_detail::Writer w{&j};
  const_cast<R&>(record).Fields(w);
  // Text that is not UTF-8 is written with replacement characters instead of throwing.
  constexpr auto on_bad_utf8 = nlohmann::json::error_handler_t::replace;
  return style == JsonStyle::Indented ? j.dump(4, ' ', false, on_bad_utf8)
                                      : j.dump(-1, ' ', false, on_bad_utf8);
}

// Overlays the fields in `text` onto `record`. On error the record is left unchanged and the
// reason is returned; std::nullopt means success.
template <class R>
std::optional<std::string> OverlayRecord(std::string_view text, R& record) {
  json_detail::Json j;
  try {
    j = json_detail::Json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    return std::string("not JSON: ") + e.what();
  }
  if (!j.is_object()) return std::string("not a JSON object");
  R copy = record;
  std::string error;
  json_detail::Reader r{&j, &error};
  copy.Fields(r);
  if (!error.empty()) return error;
  record = std::move(copy);
  return std::nullopt;
}

// Reads a new record: `fresh` supplies the values of missing fields.
template <class R>
std::optional<std::string> ReadRecord(std::string_view text, R& out, R fresh = R{}) {
  auto error = OverlayRecord(text, fresh);
  if (error) return error;
  out = std::move(fresh);
  return std::nullopt;
}

}  // namespace platform
