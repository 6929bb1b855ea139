// Record readers: every payload record R declares a specialisation of
// read_record<R> next to its type (see the records headers in this folder).
#pragma once

#include <vector>

#include "core/scalars.h"

namespace kovrel::payloads {

template <class R>
Read<R> read_record(const Json& v);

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
