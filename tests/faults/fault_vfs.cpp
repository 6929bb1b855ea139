/*
 * Puts a thin layer between SQLite and the system's file access that can answer a write or sync
 * with an error instead of doing it. Opening a file yields a wrapper around the system's own file;
 * its write and sync ask next_fault() first, the other methods go straight on. The plan and the
 * counters are global, so the count runs across all files and connections of the process.
 */
#include "fault_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace kovrel::testing {
namespace {

sqlite3_vfs* g_base = nullptr;
// SQLite keeps the pointer it is given at registration, so this must outlive every connection and
// cannot be a local.
sqlite3_vfs g_vfs;

std::atomic<bool> g_armed{false};
std::atomic<int> g_calls{0}, g_failed{0};
DiskFault g_fault;

// The code the next write or sync answers instead of its own, or SQLITE_OK.
int next_fault() {
  // Calls made while disarmed are not counted, so setup work between faults does not shift the
  // n-th call.
  if (!g_armed.load()) return SQLITE_OK;
  const int call = ++g_calls;
  // With nth 3, calls 1 and 2 pass and call 3 fails; call 4 passes again, or fails too when the
  // fault is lasting.
  if (call == g_fault.nth || (g_fault.lasting && call > g_fault.nth)) {
    ++g_failed;
    return g_fault.code;
  }
  return SQLITE_OK;
}

// The wrapper's file: its methods, then the system's file right behind it.
struct FaultFile {
  // Must stay the first member: SQLite holds only a sqlite3_file pointer, and real_of() casts it
  // back to the whole struct.
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

int f_close(sqlite3_file* f) { return real_of(f)->pMethods->xClose(real_of(f)); }
int f_read(sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
  return real_of(f)->pMethods->xRead(real_of(f), buf, n, at);
}
int f_write(sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
  // Answered before the real write, so a failed call leaves no byte of its own in the file.
  if (int rc = next_fault(); rc != SQLITE_OK) return rc;
  return real_of(f)->pMethods->xWrite(real_of(f), buf, n, at);
}
int f_truncate(sqlite3_file* f, sqlite3_int64 size) {
  return real_of(f)->pMethods->xTruncate(real_of(f), size);
}
int f_sync(sqlite3_file* f, int flags) {
  if (int rc = next_fault(); rc != SQLITE_OK) return rc;
  return real_of(f)->pMethods->xSync(real_of(f), flags);
}
int f_file_size(sqlite3_file* f, sqlite3_int64* size) {
  return real_of(f)->pMethods->xFileSize(real_of(f), size);
}
int f_lock(sqlite3_file* f, int level) { return real_of(f)->pMethods->xLock(real_of(f), level); }
int f_unlock(sqlite3_file* f, int level) {
  return real_of(f)->pMethods->xUnlock(real_of(f), level);
}
int f_check_reserved(sqlite3_file* f, int* out) {
  return real_of(f)->pMethods->xCheckReservedLock(real_of(f), out);
}
int f_control(sqlite3_file* f, int op, void* arg) {
  return real_of(f)->pMethods->xFileControl(real_of(f), op, arg);
}
int f_sector_size(sqlite3_file* f) { return real_of(f)->pMethods->xSectorSize(real_of(f)); }
int f_device(sqlite3_file* f) { return real_of(f)->pMethods->xDeviceCharacteristics(real_of(f)); }
int f_shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return real_of(f)->pMethods->xShmMap(real_of(f), region, size, extend, out);
}
int f_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
  return real_of(f)->pMethods->xShmLock(real_of(f), offset, n, flags);
}
void f_shm_barrier(sqlite3_file* f) { real_of(f)->pMethods->xShmBarrier(real_of(f)); }
int f_shm_unmap(sqlite3_file* f, int remove) {
  return real_of(f)->pMethods->xShmUnmap(real_of(f), remove);
}
int f_fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
  return real_of(f)->pMethods->xFetch(real_of(f), at, n, out);
}
int f_unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
  return real_of(f)->pMethods->xUnfetch(real_of(f), at, p);
}

const sqlite3_io_methods kMethods = {
    3,          f_close,       f_read,           f_write,   f_truncate,    f_sync,   f_file_size,
    f_lock,     f_unlock,      f_check_reserved, f_control, f_sector_size, f_device, f_shm_map,
    f_shm_lock, f_shm_barrier, f_shm_unmap,      f_fetch,   f_unfetch};

int v_open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  auto* f = reinterpret_cast<FaultFile*>(file);
  f->real = reinterpret_cast<sqlite3_file*>(f + 1);
  // SQLite closes a file whose methods are set, even after a failed open; null tells it there is
  // nothing to close.
  f->base.pMethods = nullptr;
  int rc = g_base->xOpen(g_base, name, f->real, flags, out_flags);
  // The system's file may need closing even when its open failed.
  if (f->real->pMethods) f->base.pMethods = &kMethods;
  return rc;
}

}  // namespace

void install_fault_vfs() {
  static std::once_flag once;
  // A second pass would find this wrapper as the default and wrap it in itself, so that opening a
  // file would recurse without end.
  std::call_once(once, [] {
    g_base = sqlite3_vfs_find(nullptr);
    if (!g_base) throw std::runtime_error("no default VFS to wrap");
    g_vfs = *g_base;
    g_vfs.zName = "kovrel-test-faults";
    // SQLite allocates this many bytes for each file, which must hold both the wrapper and the
    // system's file behind it.
    g_vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + g_base->szOsFile;
    g_vfs.xOpen = v_open;
    if (sqlite3_vfs_register(&g_vfs, 1) != SQLITE_OK) {
      throw std::runtime_error("cannot register the fault VFS");
    }
  });
}

void arm_disk_fault(const DiskFault& fault) {
  g_fault = fault;
  g_calls = 0;
  g_failed = 0;
  // Set last, so that arming from the disarmed state shows no call a half-written plan.
  g_armed = true;
}

int disk_calls() { return g_calls.load(); }

int clear_disk_fault() {
  g_armed = false;
  return g_failed.exchange(0);
}

}  // namespace kovrel::testing
