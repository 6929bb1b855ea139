// A disk that fails on demand, under real SQLCipher files: a VFS that wraps
// the system's own, registered as the default, and passes every call
// through, except that once armed it fails the n-th write or sync of any
// file the engine keeps (database, journal, temporary files) with the code
// given, and, for a lasting fault, every one after it until cleared.
// Connections opened after install_fault_vfs() use it.
#pragma once

namespace kovrel::testing {

struct DiskFault {
  int nth = 1;           // the first write or sync that fails, counted from arming
  int code = 0;          // an SQLITE_IOERR_* or SQLITE_FULL code
  bool lasting = false;  // every later write and sync fails too
};

void install_fault_vfs();
void arm_disk_fault(const DiskFault& fault);
// The writes and syncs counted since arming.
int disk_calls();
// Disarms it; the number of calls that failed since arming.
int clear_disk_fault();

}  // namespace kovrel::testing
