// The commands that put a database into DbState and take it out again.
//
// An unlock derives the key, opens, checks and migrates the database before
// it takes the DbState lock; under the lock it only swaps the stored database
// and makes sure the inbox server runs. A server that cannot start never
// fails the unlock: the database stays unlocked and the next unlock retries.
#pragma once

#include <expected>
#include <span>
#include <string>

#include "core/app_handle.h"
#include "core/error_texts.h"
#include "core/sqlite.h"

namespace kovrel {

// `functions`: the SQL functions the schema's triggers call (see
// db::migrate). A profile of a newer schema is refused with db::kNewerSchema
// and left as it was.
std::expected<void, std::string> db_unlock(const std::string& password,
                                           std::span<const SqlFunction> functions, AppHandle& app,
                                           DbState& state);
std::expected<void, std::string> db_unlock_profile(const std::string& slug,
                                                   const std::string& password,
                                                   std::span<const SqlFunction> functions,
                                                   AppHandle& app, DbState& state);
// Closes the stored database. A running inbox server stays and answers that
// the database is locked until the next unlock.
std::expected<void, std::string> db_lock(DbState& state, AppHandle& app);

}  // namespace kovrel
