// De-identified monthly research figures: counts only, under fixed keys and
// keys made from the stored risk levels and stages. These figures are
// uploaded for research, so a figure that cannot be computed fails the
// command rather than reading as 0.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/state.h"

namespace kovrel {

struct ResearchMonthlyMetrics {
  std::map<std::string, int64_t> metrics;  // ascending byte order of the keys
};
void to_json(OJson& j, const ResearchMonthlyMetrics& m);

// Lower-case ASCII letters, digits kept, every other character "_".
std::string metric_key_slug(std::string_view value);

// Both bounds inclusive, "YYYY-MM-DD".
std::expected<ResearchMonthlyMetrics, std::string> db_research_monthly_metrics(
    const std::string& period_start, const std::string& period_end, DbState& state);

}  // namespace kovrel
