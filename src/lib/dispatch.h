// The command dispatcher: matches a command name exactly, reads the
// command's arguments in declaration order, runs it and encodes its answer.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_handle.h"
#include "core/json.h"
#include "payloads/fields.h"

namespace kovrel {

struct Call {
  std::string_view name;
  const Json* args;  // nullptr: the bridge delivered raw bytes, not JSON
  AppHandle& app;
};

// ok: compact JSON text of the result; otherwise the error text itself.
struct Reply {
  bool ok;
  std::string text;
  static Reply value(std::string json) { return {true, std::move(json)}; }
  static Reply error(std::string msg) { return {false, std::move(msg)}; }
};

using CommandFn = Reply (*)(const Call&);

// One argument as the page passes it: its key, its kind ("text", "int",
// "bool", "texts", "record", "records"), whether it may be left out, and for
// a record (or a list of records) the fields it is read with.
struct ArgSpec {
  std::string_view key;
  std::string_view kind;
  bool required;
  std::span<const payloads::FieldDesc> (*fields)() = nullptr;
};

// What a binding row holds besides its name: the call and the argument list
// it reads (the shared state and the application handle are not arguments).
struct Binding {
  CommandFn run;
  std::span<const ArgSpec> (*args)();
};

struct CommandRow {
  std::string_view name;
  Binding binding;
};

// None when the name matches no command (the caller answers not_found).
// Never throws: an exception escaping a command is answered as an error.
std::optional<Reply> dispatch(const Call& call);
std::string not_found(std::string_view name);

// Every binding row of every area, in table order (for listing the contract).
std::vector<const CommandRow*> all_commands();
// The row of a command name, or nullptr.
const CommandRow* find_command(std::string_view name);

// Binding tables of each command area, composed by the dispatcher.
namespace commands {
std::span<const CommandRow> app_rows();
std::span<const CommandRow> storage_rows();
std::span<const CommandRow> case_rows();
std::span<const CommandRow> planning_rows();
std::span<const CommandRow> inbox_rows();
std::span<const CommandRow> vault_rows();
std::span<const CommandRow> inbox_server_rows();  // src/local_api
}  // namespace commands

}  // namespace kovrel
