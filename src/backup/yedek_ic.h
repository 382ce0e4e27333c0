#pragma once
// File helpers shared by the files of this folder only.
#include <string>

#include "storage/baglanti.h"

namespace yedek_ic {

// fsync of a file or folder; std::system_error on failure.
void esitle(const std::string& yol);
// Removes a database file with its journal, log and index companions;
// errors are ignored.
void sil(const std::string& yol);
// The same, but every failed removal (other than "already gone") is
// printed on standard error. Answers whether all went.
bool sil_bildir(const std::string& yol);
// Makes the database of `k` a copy that stands alone and carries no
// sessions: rollback journal, session rows deleted (their bytes zeroed).
void dosya_hazirla(Baglanti& k);
// The first value of the first row of a check pragma, as text.
std::string denetle(Baglanti& k, const char* pragma);

}  // namespace yedek_ic
