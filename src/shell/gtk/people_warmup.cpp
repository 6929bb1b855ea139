#include "shell/gtk/people_warmup.h"

#include "lib/cases/people_changes.h"

namespace kovrel::shell::gtk {
namespace {

struct Warmup {
  Shell* shell;
  DbStateRef db;
  int64_t next = 0;
};

gboolean warm_step(gpointer data) {
  auto* w = static_cast<Warmup*>(data);
  auto next = db_warm_people_pages(w->next, *w->db);
  // Done, or the profile was locked meanwhile: the page's own read reports
  // whatever is wrong with the list.
  if (!next || !*next) return G_SOURCE_REMOVE;
  w->next = **next;
  return G_SOURCE_CONTINUE;
}

void warm_done(gpointer data) {
  auto* w = static_cast<Warmup*>(data);
  w->shell->people_warmup = 0;
  delete w;
}

}  // namespace

bool opens_a_profile(std::string_view command) {
  return command == "db_unlock_profile" || command == "db_unlock";
}

void warm_people_after_unlock(Shell& shell) {
  if (shell.people_warmup) g_source_remove(shell.people_warmup);
  shell.people_warmup = g_idle_add_full(G_PRIORITY_LOW, warm_step,
                                        new Warmup{&shell, shell.bridge.app.db}, warm_done);
}

}  // namespace kovrel::shell::gtk
