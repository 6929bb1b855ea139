// The one generic payload reader, driven by a field table per record.
//
// A record is a plain struct plus a table of its fields in declaration order:
//
//   constexpr auto kIprCreateInput = record_table("IprCreateInput", {
//       field<&IprCreateInput::case_id>("case_id"),
//       field<&IprCreateInput::title>("title"),
//       field<&IprCreateInput::description>("description", kMayEnd),
//   });
//
// A field's presence follows from its member type: std::optional<T> is optional
// (absent or null gives none), anything else is required, unless declared
// `defaulted` (absent keeps the struct's member initializer; null fails).
// kMayEnd marks a field before which the array form may end; it then takes
// none or its default.
//
// Object form: members are walked in ascending byte order of their keys (the
// order `Json` keeps); keys naming no field are skipped unseen; the first value
// of a wrong type ends the reading; then the first required field that no key
// set is reported, in declaration order. Array form: element i is field i.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/scalars.h"

namespace kovrel::payloads {

enum class Presence : uint8_t { required, optional, defaulted };

inline constexpr bool kMayEnd = true;

struct FieldDesc {
  std::string_view key;
  Presence presence;
  bool may_end_before;  // the array form may end before this element
  // Reads `v` into the record's member; false with `err` set on failure.
  bool (*read)(const Json& v, void* rec, std::string& err);
  // Writes the member as a result value.
  void (*write)(OJson& out, const void* rec);
  // The value's kind as the command contract lists it ("text", "int",
  // "number", "bool", "texts", "flags").
  std::string_view kind;
};

// A record's name ("IprCreateInput"), its fields in declaration order and the
// field indices in ascending byte order of their keys.
struct RecordDesc {
  std::string_view name;
  std::span<const FieldDesc> fields;
  std::span<const uint8_t> by_key;
};

// Fills `rec` (a default-constructed record) from `v`; the error text otherwise.
std::optional<std::string> read_fields(const Json& v, const RecordDesc& d, void* rec);
// Writes every field, in declaration order, as one object.
void write_fields(OJson& out, const RecordDesc& d, const void* rec);

namespace fields_detail {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class M>
struct member;
template <class R, class T>
struct member<T R::*> {
  using record = R;
  using type = T;
};

template <class T>
Read<T> read_value(const Json& v) {
  if constexpr (std::is_same_v<T, std::string>) {
    return read_string(v);
  } else if constexpr (std::is_same_v<T, int64_t>) {
    return read_i64(v);
  } else if constexpr (std::is_same_v<T, double>) {
    return read_f64(v);
  } else if constexpr (std::is_same_v<T, bool>) {
    return read_bool(v);
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    return read_string_list(v);
  } else if constexpr (std::is_same_v<T, std::map<std::string, bool>>) {
    return read_bool_map(v);
  } else {
    static_assert(sizeof(T) == 0, "no reader for this field type");
  }
}

template <class T>
constexpr std::string_view kind_name() {
  if constexpr (is_optional<T>::value) {
    return kind_name<typename T::value_type>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "text";
  } else if constexpr (std::is_same_v<T, int64_t>) {
    return "int";
  } else if constexpr (std::is_same_v<T, double>) {
    return "number";
  } else if constexpr (std::is_same_v<T, bool>) {
    return "bool";
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    return "texts";
  } else {
    return "flags";  // std::map<std::string, bool>, the one other field type
  }
}

template <auto M>
bool read_member(const Json& v, void* rec, std::string& err) {
  using R = typename member<decltype(M)>::record;
  using T = typename member<decltype(M)>::type;
  T& dst = static_cast<R*>(rec)->*M;
  if constexpr (is_optional<T>::value) {
    if (v.is_null()) {
      dst.reset();
      return true;
    }
    auto r = read_value<typename T::value_type>(v);
    if (!r) {
      err = std::move(r.error());
      return false;
    }
    dst.emplace(std::move(*r));
  } else {
    auto r = read_value<T>(v);
    if (!r) {
      err = std::move(r.error());
      return false;
    }
    dst = std::move(*r);
  }
  return true;
}

template <auto M>
void write_member(OJson& out, const void* rec) {
  using R = typename member<decltype(M)>::record;
  out = static_cast<const R*>(rec)->*M;
}

}  // namespace fields_detail

template <auto M>
constexpr FieldDesc field(std::string_view key, bool may_end_before = false) {
  using T = typename fields_detail::member<decltype(M)>::type;
  Presence p = fields_detail::is_optional<T>::value ? Presence::optional : Presence::required;
  return {key,
          p,
          may_end_before,
          fields_detail::read_member<M>,
          fields_detail::write_member<M>,
          fields_detail::kind_name<T>()};
}

// A field whose absence keeps the struct's member initializer.
template <auto M>
constexpr FieldDesc defaulted(std::string_view key, bool may_end_before = false) {
  FieldDesc f = field<M>(key, may_end_before);
  f.presence = Presence::defaulted;
  return f;
}

template <size_t N>
struct RecordTable {
  static_assert(N > 0 && N <= 64, "a record has 1 to 64 fields");
  std::string_view name;
  std::array<FieldDesc, N> fields;
  std::array<uint8_t, N> by_key;
  constexpr RecordDesc desc() const { return {name, fields, by_key}; }
};

template <size_t N>
constexpr RecordTable<N> record_table(std::string_view name, const FieldDesc (&fields)[N]) {
  RecordTable<N> t{name, {}, {}};
  for (size_t i = 0; i < N; ++i) {
    t.fields[i] = fields[i];
    t.by_key[i] = static_cast<uint8_t>(i);
  }
  std::sort(t.by_key.begin(), t.by_key.end(),
            [&](uint8_t a, uint8_t b) { return t.fields[a].key < t.fields[b].key; });
  for (size_t i = 1; i < N; ++i) {
    if (t.fields[t.by_key[i - 1]].key == t.fields[t.by_key[i]].key) {
      throw "two fields share one key";  // not a constant expression: fails the build
    }
  }
  return t;
}

template <class R, size_t N>
Read<R> read_with(const Json& v, const RecordTable<N>& table) {
  R rec{};
  if (auto err = read_fields(v, table.desc(), &rec)) return std::unexpected(std::move(*err));
  return rec;
}

template <class R, size_t N>
void write_with(OJson& out, const R& rec, const RecordTable<N>& table) {
  write_fields(out, table.desc(), &rec);
}

}  // namespace kovrel::payloads
