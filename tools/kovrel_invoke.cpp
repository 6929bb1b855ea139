// Runs the real dispatcher without a window: one JSON request per line on
// stdin ({"cmd":"NAME","args":{...}}), one answer per line on stdout
// ({"ok":VALUE} or {"err":"TEXT"}). Exits when stdin closes.
//
//   --grant-path PATH   enter PATH into the record of dialog-returned paths
//                       (for opening and saving), standing in for the dialog.
//   --list-commands     print the dispatcher's binding rows and the fixed
//                       error texts as one JSON object ({"commands": [{"name",
//                       "args": [{"key", "kind", "required"}]}] in table
//                       order, a record argument also with "fields", [{"key",
//                       "kind", "required"}]; "error_texts": [{"key", "text"}]
//                       of core/error_texts.h}) and exit; the page's command
//                       calls and its table of error texts are checked
//                       against it.
#include <cstring>
#include <iostream>
#include <string>

#include "core/dialog_paths.h"
#include "core/error_texts.h"
#include "core/file_limit.h"
#include "core/json_writer.h"
#include "db/app_paths.h"
#include "lib/dispatch.h"
#include "local_api/inbox_wiring.h"
#include "payloads/request_json.h"

namespace {

void list_commands() {
  using namespace kovrel;
  // One row a line, so a change to the contract reads as a one-line diff.
  const char* sep = "{\"commands\": [\n";
  for (const CommandRow* row : all_commands()) {
    OJson args = OJson::array();
    for (const ArgSpec& a : row->binding.args()) {
      OJson arg{{"key", a.key}, {"kind", a.kind}, {"required", a.required}};
      if (a.fields && !a.fields().empty()) {
        OJson fields = OJson::array();
        for (const payloads::FieldDesc& f : a.fields()) {
          bool required = f.presence == payloads::Presence::required;
          fields.push_back(OJson{{"key", f.key}, {"kind", f.kind}, {"required", required}});
        }
        arg["fields"] = std::move(fields);
      }
      args.push_back(std::move(arg));
    }
    std::cout << sep << dump_compact(OJson{{"name", row->name}, {"args", std::move(args)}});
    sep = ",\n";
  }
  sep = "\n],\n\"error_texts\": [\n";
  for (const ErrorText& e : kErrorTexts) {
    std::cout << sep << dump_compact(OJson{{"key", e.key}, {"text", e.text}});
    sep = ",\n";
  }
  std::cout << "\n]}\n";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kovrel;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--list-commands") == 0) {
      list_commands();
      return 0;
    }
    if (std::strcmp(argv[i], "--grant-path") == 0 && i + 1 < argc) {
      remember_dialog_path(argv[i + 1], DialogUse::open);
      remember_dialog_path(argv[i + 1], DialogUse::save);
      ++i;
    } else {
      std::cerr << "usage: kovrel-invoke [--grant-path PATH]... | --list-commands\n";
      return 2;
    }
  }
  raise_open_file_limit();  // it hosts the inbox server
  answer_file_size_limit_as_errors();
  AppHandle app;
  install_inbox_server(app);
  if (auto p = protect_app_data(app); !p) std::cerr << "kovrel-invoke: " << p.error() << "\n";
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto err = [](const std::string& text) { return dump_compact(OJson{{"err", text}}); };
    std::string out;
    auto parsed = payloads::parse_request_json(line);
    Json req = parsed ? std::move(*parsed) : Json();
    if (!req.is_object() || !req.contains("cmd") || !req["cmd"].is_string()) {
      out = err("invalid request line: expected {\"cmd\":NAME,\"args\":{...}}");
    } else {
      const std::string name = req["cmd"].get<std::string>();
      static const Json kEmpty = Json::object();
      const Json* args = req.contains("args") ? &req["args"] : &kEmpty;
      auto reply = dispatch(Call{name, args, app});
      if (!reply) {
        out = err(not_found(name));
      } else if (reply->ok) {
        // Written as it stands; its buffer then serves the next long answer.
        std::cout << "{\"ok\":" << reply->text << "}\n" << std::flush;
        json_writer::recycle_answer(std::move(reply->text));
        continue;
      } else {
        out = err(reply->text);
      }
    }
    std::cout << out << '\n' << std::flush;
  }
  return 0;
}
