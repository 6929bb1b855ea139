// Record readers: every payload record R declares a specialisation of
// read_record<R> next to its type (see the records headers in this folder),
// and names the field table it is read with as record_fields(const R*), which
// the command contract lists.
#pragma once

#include <span>
#include <vector>

#include "core/scalars.h"
#include "payloads/fields.h"

namespace kovrel::payloads {

template <class R>
Read<R> read_record(const Json& v);

// A record whose header names no field table lists no fields.
constexpr std::span<const FieldDesc> record_fields(const void*) { return {}; }

// The fields of R as its header names them (found by argument-dependent lookup
// where R's header is included).
template <class R>
constexpr std::span<const FieldDesc> fields_of() {
  return record_fields(static_cast<const R*>(nullptr));
}

// A JSON array of records ("a sequence"); the first failing element decides.
template <class R>
Read<std::vector<R>> read_record_list(const Json& v) {
  if (!v.is_array()) return std::unexpected(invalid_type(v, "a sequence"));
  std::vector<R> out;
  out.reserve(v.size());
  for (const auto& e : v) {
    auto r = read_record<R>(e);
    if (!r) return std::unexpected(r.error());
    out.push_back(std::move(*r));
  }
  return out;
}

}  // namespace kovrel::payloads
