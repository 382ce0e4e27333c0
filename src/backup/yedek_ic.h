#pragma once
// File helpers shared by the files of this folder only.
#include <filesystem>
#include <string>

#include "storage/baglanti.h"

namespace yedek_ic {

// Brings a file, or on Linux a folder (for the names in it), to the disk;
// std::system_error on failure. Windows writes a folder through with each
// rename (yerine_koy), so a folder asks nothing there.
void esitle(const std::string& yol);
// Renames `kaynak` to `hedef`, replacing a file already there in one step;
// std::filesystem::filesystem_error on failure.
void yerine_koy(const std::filesystem::path& kaynak, const std::filesystem::path& hedef);
// Removes a database file with its journal, log and index companions;
// errors are ignored.
void sil(const std::string& yol);
// The same, but every failed removal (other than "already gone") is
// printed on standard error. Answers whether all went.
bool sil_bildir(const std::string& yol);
// Makes the database of `k` a copy that stands alone and carries no
// sessions: rollback journal, session rows deleted (their bytes zeroed),
// this program's mark in its header.
void dosya_hazirla(Baglanti& k);
// The first value of the first row of a check pragma, as text.
std::string denetle(Baglanti& k, const char* pragma);

}  // namespace yedek_ic
