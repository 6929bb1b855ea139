// The classification passport of a case, read from the page's passport text.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace kovrel {

struct PassportFields {
  std::string x_stage;
  std::string y_level;
  std::vector<std::string> m_modality;  // empty when absent
  std::string executor_role;
  std::string org_scale;
  std::vector<std::string> topic_tags;  // empty when absent
};

// An object by key (other keys skipped, a repeated known key refused) or an
// array of five or six values by position. Values are not checked. The
// message ends with the position at which reading stopped.
std::expected<PassportFields, std::string> parse_passport_fields(std::string_view text);

}  // namespace kovrel
