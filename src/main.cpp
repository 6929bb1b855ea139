// Process entry and the start function: the shell's builder with its four
// plugins, the two shared state records and the command dispatcher; the
// application context built on its own thread; then the shell's event loop
// until the main window closes. Fatal start-up failures end the process
// with status 101 and a message on standard error.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/file_limit.h"
#include "core/state.h"
#include "lib/dispatch.h"
#include "shell/asset_warmup.h"
#include "shell/assets.h"
#include "shell/context_thread.h"
#include "shell/plugins.h"
#include "shell/shell.h"

namespace kovrel {
namespace {

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

int run(int argc, char** argv) {
  // The inbox server's connection budget is a part of this limit.
  raise_open_file_limit();
  answer_file_size_limit_as_errors();
  shell::Builder builder = shell::default_builder(argc, argv);
  shell::add_plugin(builder, shell::shell_plugin());
  shell::add_plugin(builder, shell::dialog_plugin());
  shell::add_plugin(builder, shell::fs_plugin());
  shell::add_plugin(builder, shell::http_plugin());
  if (auto r = shell::manage_state(builder, std::make_shared<DbState>()); !r) fatal(r.error());
  if (auto r = shell::manage_state(builder, std::make_shared<InboxServerState>()); !r) {
    fatal(r.error());
  }
  shell::set_command_handler(builder, &dispatch);

  shell::AssetTable assets = shell::embedded_asset_table();
  // The files index.html loads are decompressed while the window starts.
  assets.warm = shell::warm_launch_assets(assets);
  auto context = shell::build_context_on_thread(std::move(assets));
  if (!context) fatal(context.error());

  if (auto r = shell::run(std::move(builder), std::move(*context)); !r) {
    fatal("error while running the application: " + r.error());
  }
  return 0;
}

}  // namespace
}  // namespace kovrel

int main(int argc, char** argv) { return kovrel::run(argc, argv); }
