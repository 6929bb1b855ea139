// A long list of records of one shape, written as a table for the page's
// bridge: the keys once, then every record's values in their order, as one
// flat JSON array:
//
//   [{"a":1,"b":"x"},{"a":2,"b":"y"}]  ->  [["a","b"],1,"x",2,"y"]
//
// The page's bridge script makes the records again, keys in the same order.
// Keys are nearly half the bytes of such a list: it travels and is parsed at
// about half the length.
#pragma once

#include <string>
#include <string_view>

namespace kovrel {

// Appends the table of `json` to `out` and answers true,
// when it is an array of at least two objects with the same keys in the same
// order (values of any kind), none of them "__proto__" or written with an
// escape; answers false otherwise (what was appended is then of no use). Keys and
// values are copied as written, or in ASCII (append_ascii) when `ascii`.
bool table_json(std::string_view json, bool ascii, std::string& out);

}  // namespace kovrel
