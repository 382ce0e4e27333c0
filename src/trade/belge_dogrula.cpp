// The two reference checks: a current account, and a cash box or bank
// account, of the selected company. Neither looks at `aktif`.
#include "storage/hata.h"
#include "storage/yardimci.h"
#include "trade/belgeler.h"

Json cari_dogrula(Baglanti& con, int64_t fid, std::optional<int64_t> cid) {
  if (!cid || *cid == 0) throw Hata("Lütfen bir cari seçin");
  Sorgu cur = con.calistir("SELECT * FROM cari WHERE id=? AND firma_id=?", Json::array({*cid, fid}));
  auto satir = cur.satir();
  if (!satir) throw Hata("Cari bulunamadı");
  return std::move(*satir);
}

void hesap_dogrula(Baglanti& con, int64_t fid, const Json& tur, std::optional<int64_t> hid) {
  if (tur != "kasa" && tur != "banka") throw Hata("Lütfen kasa veya banka hesabı seçin");
  if (!hid || *hid == 0) throw Hata("Kasa/banka hesabı bulunamadı");
  // The table name is one of the two fixed names above, never the caller's text.
  const char* sql = tur == "kasa" ? "SELECT 1 FROM kasa WHERE id=? AND firma_id=?"
                                  : "SELECT 1 FROM banka WHERE id=? AND firma_id=?";
  if (tek(con, sql, Json::array({*hid, fid})) == 0) throw Hata("Kasa/banka hesabı bulunamadı");
}
