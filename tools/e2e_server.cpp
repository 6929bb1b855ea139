// Test-only server for the page's end-to-end tests in a browser: serves a
// built page folder from disk with the shell's own serving rule (fallback,
// policy header with the folder's script hashes) and carries the command
// bridge over HTTP to the real dispatcher. Binds 127.0.0.1 only. Answers are
// sent uncompressed, so that page-load times are not those of compression.
//
//   kovrel-e2e-server [--port N] [--dist DIR] [--throwaway-keys]     (port 0: any free port)
//
// --throwaway-keys keys the data folder's profiles at a small fraction of the
// application's key derivation cost: for the tests' folders, each made for
// one test and thrown away (the application itself cannot open them).
//
// Routes:
//   POST /__invoke       {"cmd":NAME,"args":{…}} -> {"ok":V} | {"err":TEXT}
//   POST /__test/dialog  {"paths":[PATH|[PATH…]|null…],"answers":[BOOL…]}: the answers
//                        of the next file dialogs and yes/no questions (queued)
//   GET  /__test/log     {"dialogs":[…],"messages":[…],"opened":[…]}
//   GET  /__test/page-scripts  the plugins' page scripts (alert/confirm and link takeover)
//   GET  anything else   the page's files
// Prints "listening on http://127.0.0.1:PORT" once ready; ends with its parent.
// A page call that names no command, an argument key its binding row does
// not read or a field its record argument does not have, is still answered as
// the application would, and also reported on standard error as "contract
// violation: …" (the test runner fails the test).
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/prctl.h>
#include <sys/socket.h>

#include <csignal>
#include <cstring>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "core/file_limit.h"
#include "core/json_writer.h"
#include "db/app_paths.h"
#include "db/keyed_open.h"
#include "lib/dispatch.h"
#include "local_api/inbox_wiring.h"
#include "payloads/request_json.h"
#include "shell/app_context.h"
#include "shell/asset_scan.h"
#include "shell/bridge.h"
#include "shell/plugins.h"

namespace {

using namespace kovrel;

// Dialog answers queued by the test, and what the page asked for.
struct TestDesktop {
  std::deque<Json> paths;
  std::deque<bool> answers;
  Json dialogs = Json::array(), messages = Json::array(), opened = Json::array();
};

shell::Desktop desktop_for(TestDesktop& t) {
  shell::Desktop d;
  d.file_dialog = [&t](const shell::FileDialog& f,
                       std::function<void(std::vector<std::string>)> done) {
    Json filters = Json::array();
    for (const auto& ff : f.filters)
      filters.push_back({{"name", ff.name}, {"extensions", ff.extensions}});
    t.dialogs.push_back({{"kind", f.save ? "save" : "open"},
                         {"title", f.title},
                         {"defaultPath", f.default_path ? Json(*f.default_path) : Json()},
                         {"multiple", f.multiple},
                         {"directory", f.directory},
                         {"filters", filters}});
    std::vector<std::string> chosen;
    if (!t.paths.empty()) {
      Json next = std::move(t.paths.front());
      t.paths.pop_front();
      if (next.is_string()) chosen.push_back(next.get<std::string>());
      if (next.is_array()) {
        for (const Json& p : next) {
          if (p.is_string()) chosen.push_back(p.get<std::string>());
        }
      }
    }
    done(std::move(chosen));
  };
  d.message_dialog = [&t](const shell::MessageDialog& m, std::function<void(bool)> done) {
    t.messages.push_back({{"message", m.message},
                          {"title", m.title},
                          {"kind", m.kind},
                          {"question", m.buttons != shell::MessageButtons::ok}});
    bool yes = true;
    if (m.buttons != shell::MessageButtons::ok && !t.answers.empty()) {
      yes = t.answers.front();
      t.answers.pop_front();
    }
    done(yes);
  };
  d.open_address = [&t](const std::string& address) -> std::expected<void, std::string> {
    t.opened.push_back(address);
    return {};
  };
  return d;
}

// Bodies are sent as they are: the HTTP library compresses a plain body at
// the highest Brotli quality whenever the client accepts it, which costs far
// more than sending it over a local link; a body given as a content
// provider of known length is never compressed.
void set_plain_content(httplib::Response& res, std::string body, const std::string& content_type) {
  if (body.empty()) return res.set_content(body, content_type);  // nothing to compress
  auto text = std::make_shared<const std::string>(std::move(body));
  res.set_content_provider(text->size(), content_type,
                           [text](size_t offset, size_t length, httplib::DataSink& sink) {
                             return sink.write(text->data() + offset, length);
                           });
}

void send_json(httplib::Response& res, const Json& body, int status = 200) {
  res.status = status;
  set_plain_content(res, dump_compact(body), "application/json");
}

// The fields of a record argument the page passes (an object, or a list of
// objects for a list of records) that its field table does not have: the
// back end would skip them unseen.
void check_fields(const std::string& command, const ArgSpec& a, const Json& value,
                  const auto& report) {
  if (!a.fields) return;
  auto fields = a.fields();
  if (fields.empty()) return;
  auto check_one = [&](const Json& record) {
    if (!record.is_object()) return;
    for (auto it = record.begin(); it != record.end(); ++it) {
      bool known = false;
      for (const payloads::FieldDesc& f : fields) known = known || f.key == it.key();
      if (!known) {
        report("command " + command + " has no field " + it.key() + " in argument " +
               std::string(a.key));
      }
    }
  };
  if (value.is_array()) {
    for (const Json& e : value) check_one(e);
  } else {
    check_one(value);
  }
}

// The page's side of the command contract: every name it calls, every
// argument key it passes and every field of a record argument is one the
// dispatcher's rows declare.
void check_contract(const shell::PageCall& call) {
  static std::set<std::string> reported;
  if (call.name.starts_with("plugin:")) return;
  auto report = [](std::string text) {
    if (reported.insert(text).second) std::cerr << "contract violation: " << text << std::endl;
  };
  const CommandRow* row = find_command(call.name);
  if (!row) return report("the page called " + call.name + ", which the dispatcher does not have");
  if (!call.args || !call.args->is_object()) return;
  for (auto it = call.args->begin(); it != call.args->end(); ++it) {
    const ArgSpec* declared = nullptr;
    for (const ArgSpec& a : row->binding.args()) {
      if (a.key == it.key()) declared = &a;
    }
    if (!declared) {
      report("command " + call.name + " has no argument key " + it.key());
    } else {
      check_fields(call.name, *declared, *it, report);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string dist = "dist";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--dist") == 0 && i + 1 < argc) {
      dist = argv[++i];
    } else if (std::strcmp(argv[i], "--throwaway-keys") == 0) {
      db::use_throwaway_key_cost();
    } else {
      std::cerr << "usage: kovrel-e2e-server [--port N] [--dist DIR] [--throwaway-keys]\n";
      return 2;
    }
  }
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  raise_open_file_limit();  // it hosts the inbox server
  answer_file_size_limit_as_errors();

  auto table = shell::load_asset_folder(dist);
  if (!table) {
    std::cerr << "kovrel-e2e-server: " << table.error() << "\n";
    return 1;
  }

  TestDesktop test;
  shell::Bridge bridge;
  bridge.plugins = {shell::shell_plugin(), shell::dialog_plugin(), shell::fs_plugin(),
                    shell::http_plugin()};
  bridge.grant = shell::default_grant();
  bridge.handler = &dispatch;
  install_inbox_server(bridge.app);
  if (auto p = protect_app_data(bridge.app); !p) {
    std::cerr << "kovrel-e2e-server: " << p.error() << "\n";
    return 1;
  }
  bridge.desktop = desktop_for(test);
  std::mutex mu;  // one call at a time, as on the application's event loop

  httplib::Server server;
  // Accepted connections inherit TCP_NODELAY, so an answer written in two
  // pieces does not wait for the page's delayed acknowledgement (about 40 ms
  // a call), which the application's own bridge never pays.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  });

  server.Post("/__invoke", [&](const httplib::Request& req, httplib::Response& res) {
    Json body = payloads::parse_request_json(req.body).value_or(Json());
    if (!body.is_object() || !body.contains("cmd") || !body["cmd"].is_string()) {
      return send_json(res, {{"err", "invalid request: expected {\"cmd\":NAME,\"args\":{...}}"}},
                       400);
    }
    shell::PageCall call{
        body["cmd"].get<std::string>(),
        body.contains("args") && !body["args"].is_null() ? body["args"] : Json::object(),
        {shell::kMainWindow, true}};
    std::lock_guard lock(mu);
    check_contract(call);
    std::optional<Reply> reply;
    shell::handle_page_call(bridge, call, [&](Reply r) { reply = std::move(r); });
    if (!reply) return send_json(res, {{"err", "the call was not answered"}}, 500);
    if (!reply->ok) return send_json(res, {{"err", reply->text}});
    set_plain_content(res, "{\"ok\":" + reply->text + "}", "application/json");
    json_writer::recycle_answer(std::move(reply->text));
  });

  server.Post("/__test/dialog", [&](const httplib::Request& req, httplib::Response& res) {
    Json body = Json::parse(req.body, nullptr, false);
    if (!body.is_object()) return send_json(res, {{"err", "expected an object"}}, 400);
    std::lock_guard lock(mu);
    if (body.contains("paths") && body["paths"].is_array()) {
      for (const Json& p : body["paths"]) test.paths.push_back(p);
    }
    if (body.contains("answers") && body["answers"].is_array()) {
      for (const Json& a : body["answers"]) test.answers.push_back(a.is_boolean() && a.get<bool>());
    }
    send_json(res, {{"ok", nullptr}});
  });

  server.Get("/__test/log", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard lock(mu);
    send_json(res,
              {{"dialogs", test.dialogs}, {"messages", test.messages}, {"opened", test.opened}});
  });

  server.Get("/__test/page-scripts", [&](const httplib::Request&, httplib::Response& res) {
    std::string scripts;
    for (const shell::Plugin& p : bridge.plugins) scripts += p.page_script;
    set_plain_content(res, std::move(scripts), "text/javascript");
  });

  server.Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
    auto served = shell::serve_asset(*table, req.path);
    if (!served) {
      res.status = 404;
      set_plain_content(res, served.error(), "text/plain");
      return;
    }
    if (served->csp) res.set_header("Content-Security-Policy", *served->csp);
    res.set_header("Cache-Control", "no-store");
    set_plain_content(res, std::move(served->body), served->mime);
  });

  int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                        : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound < 0) {
    std::cerr << "kovrel-e2e-server: cannot bind 127.0.0.1:" << port << "\n";
    return 1;
  }
  std::cout << "listening on http://127.0.0.1:" << bound << std::endl;
  server.listen_after_bind();
  return 0;
}
