// A long list of records of one shape, written as a table for the page's
// bridge: the keys once, then for each column either 0 or the list of its
// texts when it has few distinct ones (at most 256, each value then written
// as its index there), then every record's values in their order, as one
// flat JSON array:
//
//   [{"a":1,"b":"x"},{"a":2,"b":"x"}]  ->  [["a","b"],[0,["\"x\""]],1,0,2,0]
//
// (the texts listed as written). The page's bridge script makes the records
// again, keys in the same order, and a coded column's records share one
// string. Keys and repeated texts are most of such a list: it travels and is
// parsed at about half the length, and holds fewer strings.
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
