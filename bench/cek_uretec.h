#pragma once
// The cheque part of the company generator: every money row that
// sirket_uret wrote as a collection or payment by cheque or note gets its
// portfolio row, as the money writer leaves them linked both ways; those
// due before `bugun` are mostly settled, with the money row of their
// collection or payment on a cash box or bank account. One transaction,
// committed. Answers the number of cheques and notes written.
#include <cstdint>
#include <string>

#include "bench/uretec.h"
#include "storage/baglanti.h"

int64_t cekler_uret(Baglanti& con, const UretilenSirket& u, const std::string& bugun);
