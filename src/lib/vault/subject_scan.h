// What a registry backup takes from each case's stored artifacts text:
// whether the case is a registry subject, and the text of its
// `registry_profile` as the payload writes it. One scan over the text finds
// the two top-level members, and only the profile is written out, without
// building a document of the whole artifacts.
//
// The scan answers only for text that the JSON library reads exactly as the
// scan does (one well-formed object, valid UTF-8, no number a double may not
// hold); for any other text it answers `unread`, and the caller reads the
// text with the library, so that the backup is the same either way.
#pragma once

#include <string>
#include <string_view>

namespace kovrel::vault {

struct ScannedSubject {
  enum class Kind {
    other,    // not a registry subject (record_kind is not "registry_subject")
    subject,  // a registry subject
    unread,   // left to the JSON library
  };
  Kind kind = Kind::unread;
  // A subject's raw `registry_profile` value (the last one when repeated), a
  // view into the text; empty when it has none.
  std::string_view profile;
  // A subject's deepest nesting of arrays and objects (json_text::nesting_depth).
  int depth = 0;
};

ScannedSubject scan_subject(std::string_view artifacts);

// Appends to `out` what dump_compact writes for the JSON value `raw` as the
// library reads it (members in ascending byte order of their keys, the last
// of repeated keys kept, strings escaped as the writer escapes them), for a
// value that scan_subject found. False when it cannot vouch for that text
// (a number with a fraction or an exponent, "-0", more than 18 digits):
// `out` is then as it was, and the caller writes the value through the
// library.
bool put_compact_value(std::string& out, std::string_view raw);

}  // namespace kovrel::vault
