// After an unlock the page reads the profile's whole list of people, once
// its first screen has drawn. Until then the window's main thread, where the
// commands run, is mostly idle (the page loads and draws the workspace): the
// list's rows are read ahead meanwhile, a step at a time at low priority, so
// that the pages holding them are in the database's cache, decrypted, when
// the page asks. A command that arrives meanwhile waits for one step at most.
#pragma once

#include <string_view>

#include "shell/gtk/gtk_shell.h"

namespace kovrel::shell::gtk {

// Whether a successful `command` opens a profile.
bool opens_a_profile(std::string_view command);

// Starts reading ahead (again, for a profile just opened).
void warm_people_after_unlock(Shell& shell);

}  // namespace kovrel::shell::gtk
