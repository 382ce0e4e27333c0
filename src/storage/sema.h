#pragma once
// The schema of the database file, its application and completion, the
// movement views and the label tables.
#include <map>
#include <string>
#include <vector>

#include "storage/baglanti.h"

extern const std::string SEMA;
// Applies SEMA, adds the columns an older file lacks, runs pending
// migrations (committing its own work) and answers what it added.
std::vector<std::string> sema_uygula(Baglanti& con);
// The script that drops and re-creates the three movement views.
std::string gorunumler();

// Kind of document / money movement / stock movement -> Turkish label.
extern const std::map<std::string, std::string> BELGE_ETIKET;
extern const std::map<std::string, std::string> FIN_ETIKET;
extern const std::map<std::string, std::string> STOK_HAR_ETIKET;
