// Results written straight to compact JSON text, for the commands whose
// answers are long lists (every case, every request): building an OJson
// document first costs several times the query that read the rows.
//
// A result record lists its fields once, keys in field order:
//
//   template <>
//   struct ResultFields<Ipr> {
//     static constexpr auto list = std::tuple{field("id", &Ipr::id), ...};
//   };
//
// From that list follow both to_json(OJson&, const Ipr&) and the direct
// writer that the dispatcher uses. The text is the one OJson would write:
// the same escapes, and invalid UTF-8 read from the database replaced with
// U+FFFD instead of failing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/json.h"

namespace kovrel {

template <class R>
struct ResultFields;  // specialised per result record

template <class R, class M>
struct ResultField {
  std::string_view key;
  M R::*member;
};
template <class R, class M>
constexpr ResultField<R, M> field(std::string_view key, M R::*member) {
  return {key, member};
}

template <class R>
concept ResultRecord = requires {
  ResultFields<R>::list;
};

template <ResultRecord R>
void to_json(OJson& j, const R& r) {
  j = OJson::object();
  std::apply([&](const auto&... f) { ((j[std::string(f.key)] = r.*(f.member)), ...); },
             ResultFields<R>::list);
}

namespace json_writer {

// A result already written as compact JSON text (a long list written row by
// row); the dispatcher answers it unchanged.
struct JsonText {
  std::string text;
};

// `s` as a JSON string: quotes, escapes, U+FFFD for invalid UTF-8. Reserves
// nothing: the answer's buffer is sized once for the whole answer.
void put_string(std::string& out, std::string_view s);

// The buffer a long answer is written into: empty, with at least
// `expected_bytes` of room, taken from the buffers that earlier answers handed
// back (recycle_answer), so a long list is written into memory that is
// already allocated and touched instead of a string that grows by doubling
// and faults in fresh pages on every call.
std::string answer_buffer(size_t expected_bytes);
// Hands an answer's text back once it has been sent (the command bridge,
// kovrel-invoke and the e2e server do), so that the next long answer reuses
// it. Short texts are simply freed; at most a few large buffers are kept.
void recycle_answer(std::string&& text);

// A list whose row count is known beforehand is sized once, after its first
// kSizingRows rows: size_for_rows makes room in `out`, which holds `written`
// rows, for all `rows` at their average length and a sixteenth more, so a
// long list is written into one buffer instead of one that grows by
// doubling.
inline constexpr size_t kSizingRows = 256;
void size_for_rows(std::string& out, size_t written, size_t rows);

template <class T>
struct Writable : std::false_type {};
template <>
struct Writable<std::string> : std::true_type {};
template <>
struct Writable<int64_t> : std::true_type {};
template <>
struct Writable<bool> : std::true_type {};
template <class T>
struct Writable<std::optional<T>> : Writable<T> {};
template <class T>
struct Writable<std::vector<T>> : Writable<T> {};
template <ResultRecord R>
struct Writable<R> : std::true_type {};

inline void put(std::string& out, const std::string& s) { put_string(out, s); }
inline void put(std::string& out, int64_t v) { out += std::to_string(v); }
inline void put(std::string& out, bool v) { out += v ? "true" : "false"; }

template <class T>
void put(std::string& out, const std::optional<T>& v);
template <class T>
void put(std::string& out, const std::vector<T>& v);

template <ResultRecord R>
inline constexpr size_t field_count =
    std::tuple_size_v<std::remove_cvref_t<decltype(ResultFields<R>::list)>>;

// `{"first":` and `,"next":` for each field of R, made once per record type.
template <ResultRecord R>
const std::array<std::string, field_count<R>>& key_prefixes() {
  static const std::array<std::string, field_count<R>> prefixes = std::apply(
      [](const auto&... f) {
        bool first = true;
        auto prefix = [&](std::string_view key) {
          std::string p = first ? "{\"" : ",\"";
          first = false;
          return p.append(key).append("\":");
        };
        return std::array<std::string, field_count<R>>{prefix(f.key)...};
      },
      ResultFields<R>::list);
  return prefixes;
}

template <ResultRecord R>
void put(std::string& out, const R& r) {
  constexpr auto& list = ResultFields<R>::list;
  constexpr size_t n = field_count<R>;
  const auto& prefixes = key_prefixes<R>();
  [&]<size_t... I>(std::index_sequence<I...>) {
    ((out += prefixes[I], put(out, r.*(std::get<I>(list).member))), ...);
  }
  (std::make_index_sequence<n>{});
  out.push_back('}');
}

template <class T>
void put(std::string& out, const std::optional<T>& v) {
  if (v) {
    put(out, *v);
  } else {
    out += "null";
  }
}

template <class T>
void put(std::string& out, const std::vector<T>& v) {
  out.push_back('[');
  for (size_t i = 0; i < v.size(); ++i) {
    if (i) out.push_back(',');
    put(out, v[i]);
  }
  out.push_back(']');
}

// About the length of the text (exact without escapes), so a long answer is
// written into one buffer instead of a growing one.
inline size_t size_hint(const std::string& s) { return s.size() + 2; }
inline size_t size_hint(int64_t) { return 20; }
inline size_t size_hint(bool) { return 5; }
template <class T>
size_t size_hint(const std::optional<T>& v);
template <class T>
size_t size_hint(const std::vector<T>& v);
template <ResultRecord R>
size_t size_hint(const R& r);
template <class T>
size_t size_hint(const std::optional<T>& v) {
  return v ? size_hint(*v) : 4;
}
template <class T>
size_t size_hint(const std::vector<T>& v) {
  size_t n = 2;
  for (const T& e : v) n += size_hint(e) + 1;
  return n;
}
template <ResultRecord R>
size_t size_hint(const R& r) {
  return std::apply(
      [&](const auto&... f) { return (2 + ... + (f.key.size() + 4 + size_hint(r.*(f.member)))); },
      ResultFields<R>::list);
}

// The compact JSON text of a writable result.
template <class T>
std::string to_text(const T& v) {
  std::string out = answer_buffer(size_hint(v));
  put(out, v);
  return out;
}

}  // namespace json_writer
}  // namespace kovrel
