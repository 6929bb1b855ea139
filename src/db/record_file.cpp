/*
 * Reads and writes records as JSON text. Reading first checks that a file's bytes are strict
 * UTF-8, then parses the text and lets a record's field table fill the caller's struct through an
 * untyped pointer. Writing walks an ordered JSON value and lays it out itself, leaving scalars and
 * empty containers to the library's compact dump. Failures come back as message strings and not as
 * exceptions.
 */
#include "db/record_file.h"

#include <vector>

#include "core/json_text.h"
#include "core/scalars.h"

namespace kovrel {
namespace {

// The lead byte gives the sequence length, the continuation bytes add six bits each, and the
// finished code point is then range-checked. E2 82 AC decodes to 0x20AC and passes; C0 80 decodes
// to 0, below the two-byte minimum 0x80, and fails. Empty input is valid.
bool valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80             ? 1
               : (b & 0xE0) == 0xC0 ? 2
               : (b & 0xF0) == 0xE0 ? 3
               : (b & 0xF8) == 0xF0 ? 4
                                    : 0;
    // A stray continuation byte gives n == 0, and a sequence cut off by the end of the text is
    // refused here, so the loop below can't read past the end.
    if (n == 0 || i + n > s.size()) return false;
    uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < n; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Smallest code point allowed for each length, indexed by n. It refuses overlong forms; the
    // test below also refuses surrogates and anything above 0x10FFFF.
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

// `indent` is the indentation of the line holding the opening bracket, so members go two spaces
// deeper and the closing bracket returns to it. Only containers with members come through the
// first branch: an empty one falls to dump, which writes {} or [] on one line.
void render(const OJson& v, size_t indent, std::string& out) {
  const bool object = v.is_object();
  if ((object || v.is_array()) && !v.empty()) {
    out += object ? "{\n" : "[\n";
    bool first = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!first) out += ",\n";
      first = false;
      out.append(indent + 2, ' ');
      if (object)
        out += OJson(it.key()).dump(-1, ' ', false, OJson::error_handler_t::replace) + ": ";
      render(*it, indent + 2, out);
    }
    out += "\n";
    out.append(indent, ' ');
    out += object ? "}" : "]";
  } else if (v.is_number_float()) {
    // Floats don't go through dump, so their spelling is decided by format_float alone; integers
    // take the branch below.
    out += format_float(v.get<double>());
  } else {
    out += v.dump(-1, ' ', false, OJson::error_handler_t::replace);
  }
}

}  // namespace

std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path) {
  auto bytes = read_file(path);
  // A read failure skips the check and is returned below with read_file's own error text.
  if (bytes && !valid_utf8(*bytes)) {
    return std::unexpected(std::string("stream did not contain valid UTF-8"));
  }
  return bytes;
}

std::optional<std::string> read_record_text(std::string_view text, const payloads::RecordDesc& d,
                                            void* rec) {
  // Returns no value on success and the message on failure. `rec` must point to the record type
  // that `d` describes, since nothing here can check it; after a failure it may be partly filled,
  // so the caller should drop it.
  auto node = json_text::parse(text);
  if (!node) return node.error();
  std::vector<json_text::Field> fields;
  fields.reserve(d.fields.size());
  for (const payloads::FieldDesc& f : d.fields) {
    // The reader captures `f` by reference. That holds because `f` names the descriptor inside
    // d.fields, which is still there when read_struct calls the reader after this loop.
    auto read = [&f, rec](const json_text::Node& n) -> std::optional<std::string> {
      std::string err;
      if (!f.read(n.to_json(), rec, err)) return err;
      return std::nullopt;
    };
    // The two flags come from one presence value: required gives true and true, defaulted gives
    // false and false, and any other presence gives false and true.
    fields.push_back({f.key, f.presence == payloads::Presence::required, read,
                      f.presence != payloads::Presence::defaulted});
  }
  auto r = json_text::read_struct(*node, "struct " + std::string(d.name), fields);
  if (!r) return r.error();
  return std::nullopt;
}

std::string render_pretty(const OJson& value) {
  std::string out;
  render(value, 0, out);
  return out;
}

}  // namespace kovrel
