// Binding rows: a command's argument keys and kinds in reading order, bound
// to its implementation. A row reads
//
//   {"db_list_iprs", bind<db_list_iprs, arg::Text<"caseId">, arg::State>},
//
// The first argument that fails ends the call with
// "invalid args `{key}` for command `{name}`: {cause}"; the implementation
// then does not run. A wide row reads its top-level keys into one record
// instead (arg::Flat<R>), each key read and listed as a one-key kind would.
// Implementations return a plain value or std::expected<T, std::string>; T
// is encoded as JSON (void and std::monostate as null).
#pragma once

#include <algorithm>
#include <array>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/json_writer.h"
#include "lib/dispatch.h"
#include "payloads/record.h"

namespace kovrel {

template <size_t N>
struct Key {
  char s[N]{};
  constexpr Key(const char (&x)[N]) { std::copy_n(x, N, s); }
  constexpr std::string_view view() const { return {s, N - 1}; }
};

namespace arg {

// Locates the value under `key`, or reports a missing key / raw-bytes call.
// found == nullptr with no error: the key is absent (or null, for optional kinds).
struct Lookup {
  const Json* found = nullptr;
  std::optional<std::string> error;
};
inline Lookup lookup(const Call& c, std::string_view key, bool required, bool null_is_absent) {
  if (!c.args) {
    return {nullptr, "command " + std::string(c.name) + " expected a value for key " +
                         std::string(key) + " but the IPC call used a bytes payload"};
  }
  if (c.args->is_object()) {
    auto it = c.args->find(key);
    if (it != c.args->end() && is_repeated(*it)) {
      return {nullptr, duplicate_field(key)};
    }
    if (it != c.args->end() && !(null_is_absent && it->is_null())) return {&*it, std::nullopt};
  }
  if (!required) return {};
  if (c.args->is_object() && c.args->contains(key)) return {};  // unreachable for required
  return {nullptr, "command " + std::string(c.name) + " missing required key " + std::string(key)};
}

// The text of an argument that failed to read.
inline std::string invalid_args(std::string_view key, std::string_view command,
                                std::string_view cause) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(cause);
}

// The kind a reader's value is listed under in the command contract.
template <class T>
struct KindOf {
  static constexpr std::string_view name = "record";
};
template <>
struct KindOf<std::string> {
  static constexpr std::string_view name = "text";
};
template <>
struct KindOf<int64_t> {
  static constexpr std::string_view name = "int";
};
template <>
struct KindOf<bool> {
  static constexpr std::string_view name = "bool";
};
template <>
struct KindOf<std::vector<std::string>> {
  static constexpr std::string_view name = "texts";
};
template <class R>
struct KindOf<std::vector<R>> {
  static constexpr std::string_view name = "records";
};

// The fields a record argument (or each record of a list) is read with.
template <class T>
struct FieldsOf {
  static constexpr auto get = &payloads::fields_of<T>;
};
template <class T>
requires(KindOf<T>::name != "record" && KindOf<T>::name != "records") struct FieldsOf<T> {
  static constexpr std::span<const payloads::FieldDesc> (*get)() = nullptr;
};
template <class R>
struct FieldsOf<std::vector<R>> {
  static constexpr auto get = FieldsOf<R>::get;
};
template <>
struct FieldsOf<std::vector<std::string>> {
  static constexpr std::span<const payloads::FieldDesc> (*get)() = nullptr;
};

template <Key K, class T, auto Reader>
struct Required {
  using type = T;
  static constexpr std::string_view key = K.view();
  static constexpr ArgSpec listed{K.view(), KindOf<T>::name, true, FieldsOf<T>::get};
  static Read<T> read(const Call& c) {
    auto l = lookup(c, key, true, false);
    if (l.error) return std::unexpected(*l.error);
    return Reader(*l.found);
  }
  static T&& pass(T& v) { return std::move(v); }
};

template <Key K, class T, auto Reader>
struct Optional {
  using type = std::optional<T>;
  static constexpr std::string_view key = K.view();
  static constexpr ArgSpec listed{K.view(), KindOf<T>::name, false, FieldsOf<T>::get};
  static Read<type> read(const Call& c) {
    auto l = lookup(c, key, false, true);
    if (l.error) return std::unexpected(*l.error);
    if (!l.found) return type{};
    auto r = Reader(*l.found);
    if (!r) return std::unexpected(r.error());
    return type(std::move(*r));
  }
  static type&& pass(type& v) { return std::move(v); }
};

template <Key K>
using Text = Required<K, std::string, read_string>;
template <Key K>
using OptText = Optional<K, std::string, read_string>;
template <Key K>
using Int = Required<K, int64_t, read_i64>;
template <Key K>
using OptInt = Optional<K, int64_t, read_i64>;
template <Key K>
using Bool = Required<K, bool, read_bool>;
template <Key K>
using OptBool = Optional<K, bool, read_bool>;
template <Key K>
using OptTexts = Optional<K, std::vector<std::string>, read_string_list>;
template <Key K, class R>
using Record = Required<K, R, payloads::read_record<R>>;
template <Key K, class R>
using OptRecord = Optional<K, R, payloads::read_record<R>>;
template <Key K, class R>
using Records = Required<K, std::vector<R>, payloads::read_record_list<R>>;

// A record whose fields are the call's own top-level keys: its field table
// (a constexpr record_fields) names them in reading order. Each key is looked
// up and read as the one-key kinds above read theirs (a missing required key,
// null for an optional one, a repeated key and a wrong kind give the same
// texts), and each is listed as an argument of its own.
template <class R>
struct Flat {
  using type = R;
  static constexpr std::span<const payloads::FieldDesc> fields = payloads::fields_of<R>();
  static constexpr auto listed = [] {
    std::array<ArgSpec, fields.size()> out{};
    for (size_t i = 0; i < fields.size(); ++i) {
      out[i] = {fields[i].key, fields[i].kind, fields[i].presence == payloads::Presence::required};
    }
    return out;
  }();
  // The error text names the failing key itself.
  static Read<R> read(const Call& c) {
    R rec{};
    for (const payloads::FieldDesc& f : fields) {
      auto l = lookup(c, f.key, f.presence == payloads::Presence::required,
                      f.presence == payloads::Presence::optional);
      if (l.error) return std::unexpected(invalid_args(f.key, c.name, *l.error));
      if (!l.found) continue;
      std::string err;
      if (!f.read(*l.found, &rec, err)) return std::unexpected(invalid_args(f.key, c.name, err));
    }
    return rec;
  }
  static const R& pass(const R& v) { return v; }
};

// The shared database state (key `state`): never fails.
struct State {
  using type = DbStateRef;
  static constexpr std::string_view key = "state";
  static constexpr bool hidden = true;
  static Read<type> read(const Call& c) { return c.app.db; }
  static DbState& pass(type& v) { return *v; }
};

// The application handle (key `app`): never fails.
struct App {
  using type = AppHandle*;
  static constexpr std::string_view key = "app";
  static constexpr bool hidden = true;
  static Read<type> read(const Call& c) { return &c.app; }
  static AppHandle& pass(type& v) { return *v; }
};

}  // namespace arg

namespace bind_detail {

template <class T>
struct is_expected : std::false_type {};
template <class T, class E>
struct is_expected<std::expected<T, E>> : std::true_type {};

// Printable ASCII without quotes or backslashes is its own JSON string body,
// so large texts (Base64 files) are quoted in place instead of copied.
inline bool plain_json_text(const std::string& s) {
  for (unsigned char c : s) {
    if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') return false;
  }
  return true;
}

template <class T>
std::string encode(T&& v) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, std::monostate> || std::is_same_v<U, std::nullptr_t>) {
    return "null";
  } else if constexpr (std::is_same_v<U, std::string>) {
    if (plain_json_text(v)) {
      std::string s = std::forward<T>(v);
      s.insert(s.begin(), '"');
      s.push_back('"');
      return s;
    }
    return json_writer::to_text(v);
  } else if constexpr (std::is_same_v<U, json_writer::JsonText>) {
    return std::move(v.text);
  } else if constexpr (json_writer::Writable<U>::value) {
    return json_writer::to_text(v);  // result records straight to text, without a document
  } else {
    OJson j = std::forward<T>(v);
    return dump_compact(j);
  }
}

template <class R>
Reply to_reply(R&& r) {
  using U = std::remove_cvref_t<R>;
  if constexpr (is_expected<U>::value) {
    if (!r) return Reply::error(std::move(r).error());
    if constexpr (std::is_void_v<typename U::value_type>) {
      return Reply::value("null");
    } else {
      return Reply::value(encode(std::move(*r)));
    }
  } else {
    return Reply::value(encode(std::forward<R>(r)));
  }
}

template <class A>
concept Hidden = requires {
  A::hidden;
};

// A kind that reads and lists several keys (arg::Flat).
template <class A>
concept Spread = requires {
  A::fields;
};

template <size_t I, class... A>
bool read_all(const Call& c, std::tuple<std::optional<typename A::type>...>& vals,
              std::string& err) {
  if constexpr (I == sizeof...(A)) {
    return true;
  } else {
    using Arg = std::tuple_element_t<I, std::tuple<A...>>;
    auto r = Arg::read(c);
    if (!r) {
      if constexpr (Spread<Arg>) {
        err = std::move(r.error());
      } else {
        err = arg::invalid_args(Arg::key, c.name, r.error());
      }
      return false;
    }
    std::get<I>(vals).emplace(std::move(*r));
    return read_all<I + 1, A...>(c, vals, err);
  }
}

template <class A>
constexpr size_t listed_count() {
  if constexpr (Hidden<A>) {
    return 0;
  } else if constexpr (Spread<A>) {
    return A::listed.size();
  } else {
    return 1;
  }
}

// The page-visible arguments of a row, in reading order.
template <class... A>
struct ArgList {
  static constexpr size_t count = (0 + ... + listed_count<A>());
  static constexpr std::array<ArgSpec, count> make() {
    std::array<ArgSpec, count> out{};
    [[maybe_unused]] size_t i = 0;
    (
        [&] {
          if constexpr (Spread<A>) {
            for (const ArgSpec& a : A::listed) out[i++] = a;
          } else if constexpr (!Hidden<A>) {
            out[i++] = A::listed;
          }
        }(),
        ...);
    return out;
  }
  static constexpr std::array<ArgSpec, count> specs = make();
  static std::span<const ArgSpec> get() { return specs; }
};

template <auto Fn, class... A>
Reply run(const Call& c) {
  std::tuple<std::optional<typename A::type>...> vals;
  std::string err;
  if (!bind_detail::read_all<0, A...>(c, vals, err)) return Reply::error(std::move(err));
  return [&]<size_t... I>(std::index_sequence<I...>) {
    if constexpr (std::is_void_v<decltype(Fn(A::pass(*std::get<I>(vals))...))>) {
      Fn(A::pass(*std::get<I>(vals))...);
      return Reply::value("null");
    } else {
      return bind_detail::to_reply(Fn(A::pass(*std::get<I>(vals))...));
    }
  }
  (std::index_sequence_for<A...>{});
}

}  // namespace bind_detail

// A binding row's call and argument list: {"name", bind<fn, Text<"key">, State>}.
template <auto Fn, class... A>
inline constexpr Binding bind{&bind_detail::run<Fn, A...>, &bind_detail::ArgList<A...>::get};

}  // namespace kovrel
