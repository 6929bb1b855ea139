// How the inbox server joins the application: every successful unlock
// starts it, and the status command reports it.
#pragma once

#include "core/app_handle.h"

namespace kovrel {

// Sets app.after_unlock to start the server (ensure_inbox_server).
void install_inbox_server(AppHandle& app);

}  // namespace kovrel
