/*
 * Free functions that fill a Builder before run: arguments and plugins are appended in call order,
 * while a later handler replaces an earlier one.
 */
#include "shell/shell.h"

namespace kovrel::shell {

Builder default_builder(int argc, char** argv) {
  Builder b;
  for (int i = 0; i < argc; ++i) b.args.emplace_back(argv[i]);
  return b;
}

void add_plugin(Builder& builder, Plugin plugin) { builder.plugins.push_back(plugin); }

void set_command_handler(Builder& builder, CommandHandler handler) { builder.handler = handler; }

}  // namespace kovrel::shell
