#pragma once
// Long reads split over several connections that see one and the same
// state of the file.
//
// A reading request runs in one read transaction (BEGIN), so all its
// statements see the books as they were when it began. A sum over a
// million lines is cut into parts by key range; each part can run on a
// connection of its own in a thread of its own, provided that connection
// reads exactly the snapshot the request's connection reads: otherwise a
// commit landing between the two could be half in the answer. SQLite's
// snapshots (sqlite3_snapshot_get / _open, write-ahead log only) give that.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct sqlite3;

// How many parts the long sums are cut into. Fixed, so that a part's
// bounds, and with them every result, do not depend on the machine.
constexpr int PARALEL_PARCA = 4;

// Calls `is(i, baglanti)` for every i in [0, parca) and returns the first
// code other than SQLITE_OK that a part returned (its message in `hata`),
// or SQLITE_OK. Part 0 runs on `db` in the calling thread. The others run
// side by side, each on a read-only connection of its own to the same file,
// opened on the snapshot `db` reads now, when all of these hold:
//   - `db` is inside a transaction that has not written (a reading
//     request's BEGIN), on a file in write-ahead-log mode;
//   - the SQLite library has snapshots;
//   - every helper connection opens on the snapshot.
// Otherwise every part runs on `db` in turn, in order, with the same
// result. The helper connections are bare: no functions or virtual tables
// of the program are registered on them. A part whose thread cannot be
// started (whatever the start throws: no thread to be had, no memory)
// runs in the calling thread on its own helper connection, after the parts
// already started and before part 0.
int paralel_oku(sqlite3* db, int parca, const std::function<int(int, sqlite3*)>& is, std::string& hata);

// PARALEL_PARCA ranges of ids for "BETWEEN first AND second", part i
// (from 1) beginning at ilkler[i-1] (ascending, PARALEL_PARCA - 1 of
// them): the first open below, the last open above, so that every id falls
// in exactly one (a part left without an id of its own comes out as the
// empty range (1, 0)).
std::vector<std::pair<int64_t, int64_t>> sinirli_parcalar(const std::vector<int64_t>& ilkler);

// The same ranges of about equal width over [alt, ust].
std::vector<std::pair<int64_t, int64_t>> esit_parcalar(int64_t alt, int64_t ust);

// The smallest and largest rowid of table `tablo` (a fixed name, never a
// request's value), none for an empty table. Database errors are thrown as
// VeritabaniHatasi.
std::optional<std::pair<int64_t, int64_t>> kimlik_araligi(sqlite3* db, const std::string& tablo);

// What starts the thread of one part: std::thread unless replaced. Tests
// put in a starter that throws, or answers a thread that never started,
// to see the parts then run in turn; nullptr puts std::thread back. Change
// it only while no paralel_oku runs.
using ParcaBaslatici = std::thread (*)(std::function<void()> is);
void parca_baslatici_koy(ParcaBaslatici baslatici);

// How many calls of paralel_oku in this process ran their parts side by
// side so far.
uint64_t paralel_okumalar();
