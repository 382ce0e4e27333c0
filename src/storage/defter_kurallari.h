#pragma once
// The rules of the books, each written once: which rows move a card, and
// which way. The movement views, the per-card totals, the statements, the
// dashboard and the money list all take their conditions from here.
//
// Each rule is a SQL condition over one fixed alias:
//   b  a document (belge)      f  a money row (finans)
//   h  a manual stock movement (stok_hareket)
// Each IN list also answers the same question in the program, through the
// predicates below, so that the SQL and the C++ cannot drift apart.
#include <cstdint>
#include <string>
#include <string_view>

// Documents whose lines move stock: uncancelled, real documents that are
// waybills, or invoices not made from a waybill (the waybill moved the
// goods already).
inline constexpr const char* STOK_BELGESI =
    "b.durum!='iptal' AND b.proforma=0 AND ((b.tur='fatura' AND b.irsaliyeli=0) OR b.tur='irsaliye')";

// Documents that move a current account: uncancelled, real invoices.
inline constexpr const char* CARI_BELGESI = "b.tur='fatura' AND b.proforma=0 AND b.durum!='iptal'";

// A document's direction: goods go out and the account owes (a sale, a
// purchase return), or goods come in and the account is owed (a purchase,
// a sales return).
inline constexpr const char* CIKIS_YONU = "b.yon IN ('satis','alis_iade')";
inline constexpr const char* GIRIS_YONU = "b.yon IN ('alis','satis_iade')";

// Money rows on a current account: its debit and its credit.
inline constexpr const char* CARI_BORC_TURU = "f.tur IN ('odeme','borc_dekont')";
inline constexpr const char* CARI_ALACAK_TURU = "f.tur IN ('tahsilat','alacak_dekont')";

// Money rows on a cash box or bank account: what comes in and what goes
// out (a transfer goes out of its own account; its target takes it in).
inline constexpr const char* HESAP_GIRIS_TURU = "f.tur IN ('tahsilat','gelir','acilis','cek_tahsil')";
inline constexpr const char* HESAP_CIKIS_TURU = "f.tur IN ('odeme','gider','cek_odeme','virman')";

// An invoice's amount as a sale and as a purchase (a return counts
// against its side), for the sums of sales and purchases.
inline constexpr const char* SATIS_TUTARI =
    "CASE b.yon WHEN 'satis' THEN b.genel_toplam WHEN 'satis_iade' THEN -b.genel_toplam ELSE 0 END";
inline constexpr const char* ALIS_TUTARI =
    "CASE b.yon WHEN 'alis' THEN b.genel_toplam WHEN 'alis_iade' THEN -b.genel_toplam ELSE 0 END";

// Manual stock movements that bring stock in and that take it out.
inline constexpr const char* STOK_GIRIS_TURU = "h.tur IN ('giris','devir','sayim_fazla')";
inline constexpr const char* STOK_CIKIS_TURU = "h.tur IN ('cikis','fire','sayim_eksik')";

// Whether the value `deger` is in the IN list of the rule `kural` (the
// list's values hold no quote; a value with one is in no list).
inline bool kurala_uyar(const char* kural, std::string_view deger) {
  if (deger.find('\'') != std::string_view::npos) return false;
  const std::string aranan = "'" + std::string(deger) + "'";
  return std::string_view(kural).find(aranan) != std::string_view::npos;
}

inline bool hesaba_girer(std::string_view fin_tur) { return kurala_uyar(HESAP_GIRIS_TURU, fin_tur); }
inline bool hesaptan_cikar(std::string_view fin_tur) { return kurala_uyar(HESAP_CIKIS_TURU, fin_tur); }

// "CASE WHEN <giris> THEN <deger> ELSE 0 END": a column's amount on the
// side of one rule, as every sum of the books takes it.
inline std::string kural_tutari(const char* kural, std::string_view deger) {
  return "CASE WHEN " + std::string(kural) + " THEN " + std::string(deger) + " ELSE 0 END";
}

// Which of a card's two sums a row adds to: the one that raises its
// quantity or balance (stock in, an account's debit), the one that lowers
// it (stock out, credit), or neither. YON_HICBIRI marks a chosen document
// whose lines add to neither, apart from YON_YOK, a document not chosen.
enum KuralYonu : uint8_t { YON_YOK = 0, YON_ARTIRAN = 1, YON_AZALTAN = 2, YON_HICBIRI = 3 };

// "CASE WHEN <bir> THEN 1 WHEN <iki> THEN 2 ELSE 0 END": which of two
// rules a row follows (YON_ARTIRAN, YON_AZALTAN, YON_YOK), for the sums
// merged in the program.
inline std::string kural_yonu(const char* bir, const char* iki) {
  return "CASE WHEN " + std::string(bir) + " THEN " + std::to_string(int(YON_ARTIRAN)) + " WHEN " +
         std::string(iki) + " THEN " + std::to_string(int(YON_AZALTAN)) + " ELSE " + std::to_string(int(YON_YOK)) +
         " END";
}
