#pragma once
// A fault-injecting SQLite file layer for tests, over the system's own
// layer ("unix", or "win32" on Windows). HataVfs::kur() registers it as the
// default of the test process, so every connection (fresh or reused,
// opened by the program's own code) goes through it without any change to
// the program.
//
// It counts every write, sync and truncate ("adim", steps) and can:
//  - cut the power at step N: from that step on, every write, sync,
//    truncate and delete fails with SQLITE_IOERR (nothing more reaches the
//    disk); kesintiyi_uygula() then puts every file back to its contents at
//    its last sync, as the disk would hold them after the power came back.
//    Every write not yet synced is kept in memory as the bytes it
//    overwrote, per file (database, WAL and rollback journal alike);
//  - fail step N with a chosen code (SQLITE_FULL, SQLITE_IOERR_WRITE...),
//    once or (kalici) every step after it until temizle().
//
//   HataVfs::kur();
//   HataVfs::kesinti(12);              // power cut at the 12th step from now
//   ... requests ...
//   bool oldu = HataVfs::kesildi();    // has the cut come?
//   // close every connection, then:
//   HataVfs::kesintiyi_uygula();       // unsynced writes are gone
//   HataVfs::hata(3, SQLITE_FULL, true);  // full disk from the 3rd step on
//   HataVfs::temizle();                // no fault; counting goes on
//   HataVfs::adim();                   // steps counted since the last plan
#include <cstdint>

namespace HataVfs {

void kur();
// A power cut at step `n` (1 = the next step).
void kesinti(int64_t n);
// The step `n` fails with `kod`; with `kalici` every later step too.
void hata(int64_t n, int kod, bool kalici);
// No fault from now on; the step count starts again at 0.
void temizle();
bool kesildi();
// How many times a planned error has been returned.
int64_t verilen_hata();
int64_t adim();
// Puts every file back to its last synced contents and removes the shared
// memory files ("-shm"), then clears the plan. Call with no connection open.
void kesintiyi_uygula();

}  // namespace HataVfs
