/*
 * Fills a record from JSON or writes it back by looping over its field table, so the same loops
 * serve different structs. read_fields chooses the object or array walk by the shape of the value;
 * both pass values to the field's own read function, which stores them through the untyped record
 * pointer, and stop at the first error. Fields read before an error stay set, so the record counts
 * only when nullopt comes back.
 */
#include "payloads/fields.h"

namespace kovrel::payloads {
namespace {

std::string invalid_length(size_t n, std::string_view expected) {
  return "invalid length " + std::to_string(n) + ", expected " + std::string(expected);
}

std::string array_length_text(const RecordDesc& d) {
  size_t n = d.fields.size();
  return "struct " + std::string(d.name) + " with " + std::to_string(n) +
         (n == 1 ? " element" : " elements");
}

std::optional<std::string> read_object(const Json::object_t& obj, const RecordDesc& d, void* rec) {
  const size_t n = d.fields.size();
  uint64_t seen = 0;
  std::string err;
  // Members and fields are both in ascending key order: one merge walk.
  size_t k = 0;
  for (const auto& [key, value] : obj) {
    while (k < n && d.fields[d.by_key[k]].key < key) ++k;
    if (k == n) break;  // every later key is above every field's key
    const size_t i = d.by_key[k];
    const FieldDesc& f = d.fields[i];
    if (f.key != key) continue;  // names no field: skipped, value unseen
    // Only keys that name a field get this far: a repeated unknown key is skipped, while a
    // repeated known one fails before its value is read.
    if (is_repeated(value)) return duplicate_field(key);
    if (!f.read(value, rec, err)) return err;
    // The bit is the declaration index i, not the key rank k; 64 bits are enough because
    // RecordTable allows at most 64 fields.
    seen |= uint64_t{1} << i;
    ++k;
  }
  for (size_t i = 0; i < n; ++i) {
    const FieldDesc& f = d.fields[i];
    if (f.presence == Presence::required && !(seen & (uint64_t{1} << i))) {
      return "missing field `" + std::string(f.key) + "`";
    }
  }
  return std::nullopt;
}

std::optional<std::string> read_array(const Json::array_t& arr, const RecordDesc& d, void* rec) {
  const size_t n = d.fields.size();
  std::string err;
  for (size_t i = 0; i < n; ++i) {
    const FieldDesc& f = d.fields[i];
    if (i < arr.size()) {
      if (!f.read(arr[i], rec, err)) return err;
    } else if (!f.may_end_before) {
      return invalid_length(i, array_length_text(d));
    }
  }
  // Checked last, so a wrong type among the first n elements is reported ahead of surplus ones.
  if (arr.size() > n) return invalid_length(arr.size(), "fewer elements in array");
  return std::nullopt;
}

}  // namespace

std::optional<std::string> read_fields(const Json& v, const RecordDesc& d, void* rec) {
  if (v.is_object()) return read_object(v.get_ref<const Json::object_t&>(), d, rec);
  if (v.is_array()) return read_array(v.get_ref<const Json::array_t&>(), d, rec);
  return invalid_type(v, "struct " + std::string(d.name));
}

void write_fields(OJson& out, const RecordDesc& d, const void* rec) {
  out = OJson::object();
  for (const FieldDesc& f : d.fields) {
    OJson value;
    f.write(value, rec);
    out.emplace(std::string(f.key), std::move(value));
  }
}

}  // namespace kovrel::payloads
