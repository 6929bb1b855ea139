// Labels of the current periods, read from the database clock (UTC): the
// school year ("2025-2026", from 1 September to 31 August) and the calendar
// week ("2025-W46", the engine's %W numbering: weeks begin on Monday and the
// days before a year's first Monday are week 00). The caller holds the lock.
#pragma once

#include <expected>
#include <string>

#include "core/sqlite.h"

namespace kovrel {

std::expected<std::string, std::string> current_school_year(db::Connection& conn);
std::expected<std::string, std::string> current_week_bucket(db::Connection& conn);

}  // namespace kovrel
