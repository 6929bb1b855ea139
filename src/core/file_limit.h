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

// A file-size limit (RLIMIT_FSIZE) then makes a write past it fail with
// EFBIG, which every writer answers as an error value (the database as
// "disk I/O error"), instead of ending the process with SIGXFSZ.
void answer_file_size_limit_as_errors();

}  // namespace kovrel
