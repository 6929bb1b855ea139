// The process's limit of open file handles. Programs that host the inbox
// server raise the soft limit to the hard one at start-up, so that the
// server's connection budget (a fraction of the limit) leaves the databases,
// the web view and the dialogs a wide reserve.
#pragma once

#include <cstddef>

namespace kovrel {

// Raises the soft limit to the hard limit; a failure leaves it as it was.
void raise_open_file_limit();

// The current soft limit (a large number when there is none).
size_t open_file_limit();

}  // namespace kovrel
