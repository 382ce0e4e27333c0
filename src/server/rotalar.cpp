// The route table of the program, in registration order. The dispatcher
// searches it from the top; the first entry whose method and anchored
// pattern match wins.
#include "server/rota.h"

#include "accounts/hesaplar.h"
#include "backup/yedek.h"
#include "collaboration/isbirligi.h"
#include "desktop/masaustu.h"
#include "money/finans.h"
#include "reports/raporlar.h"
#include "server/durum.h"
#include "trade/belgeler.h"
#include "trade/kartlar.h"

// Builds the three tables that requests are matched against: the endpoints, the checks of a
// cashier's requests and the filters of a cashier's answers. rotalari_kaydet() empties them and
// refills them through three small helpers, one per table, each of which anchors its pattern and
// compiles it on the spot. The order of the helper calls is the order of the search, so a new row
// that overlaps an older one has to stand before it to win.
std::vector<Rota> ROTALAR;
std::vector<KasiyerDenetimi> KASIYER_DENETIMLERI;
std::vector<KasiyerSuzgeci> KASIYER_SUZGECLERI;

namespace {

// A cashier's check of a subsystem (KasiyerDenetimi) and an answer filter
// (KasiyerSuzgeci), in the order they are tried.
void kasiyer_denetimi(const char* metod, const std::string& desen,
                      void (*denetle)(Baglam&, const std::string&, const std::smatch&)) {
  // The anchors go around the pattern as plain text, so alternatives need parentheses of their
  // own: "a|b" would become "^a|b$", with each half anchored at one end only. A malformed pattern
  // throws std::regex_error here, at registration, not at the first request.
  KASIYER_DENETIMLERI.push_back(KasiyerDenetimi{metod, std::regex("^" + desen + "$"), denetle});
}
// Takes no method, unlike a check, because filters apply to the answers of GET requests alone.
void kasiyer_suzgeci(const std::string& desen, Json (*suz)(Json)) {
  KASIYER_SUZGECLERI.push_back(KasiyerSuzgeci{std::regex("^" + desen + "$"), suz});
}

void rota(const char* metod, const std::string& desen, Yetki yetki, RotaIsleyici isleyici,
          bool ham = false, OnDenetim on_denetim = nullptr) {
  // Aggregate initialisation follows the field order of Rota, where `ham` stands before
  // `isleyici`, the reverse of this function's parameters. The pattern is stored twice, as text
  // and compiled.
  ROTALAR.push_back(Rota{metod, desen, std::regex("^" + desen + "$"), yetki, ham, isleyici, on_denetim});
}

}  // namespace

// Takes no lock, so it has to finish before connection threads read the tables.
void rotalari_kaydet() {
  // Emptying first makes a repeated call rebuild the tables instead of doubling every row.
  ROTALAR.clear();
  KASIYER_DENETIMLERI.clear();
  KASIYER_SUZGECLERI.clear();
  // Rows are added here as their handlers land, always in this order:
  // status; update check, start with Windows, app window; chat; set-up,
  // sign-in and administration; cards; documents; money; reports;
  // reminders and notes; backups.

  // Status.
  rota("GET", "/api/durum", Yetki::acik, r_durum);

  // Update check, start with the desktop session, app window.
  rota("GET", "/api/guncelleme", Yetki::yonetici, r_guncelleme);
  rota("GET", "/api/baslangic", Yetki::yonetici, r_baslangic);
  rota("POST", "/api/baslangic", Yetki::yonetici, r_baslangic_yaz);
  rota("GET", "/api/pencere", Yetki::yonetici, r_pencere);
  rota("POST", "/api/pencere", Yetki::yonetici, r_pencere_yaz);

  // Chat.
  rota("GET", "/api/sohbet/durum", Yetki::giris, r_sohbet_durum);
  rota("GET", "/api/sohbet/mesajlar", Yetki::giris, r_sohbet_mesajlar);
  rota("POST", "/api/sohbet/gonder", Yetki::giris, r_sohbet_gonder);
  rota("POST", "/api/sohbet/okundu", Yetki::giris, r_sohbet_okundu);

  // Set-up, sign-in, companies and users.
  rota("POST", "/api/kurulum", Yetki::acik, r_kurulum, false, kurulum_on_denetimi);
  rota("POST", "/api/giris", Yetki::acik, r_giris);
  // Anchoring keeps this path apart from "/api/giris", which is a prefix of it.
  rota("GET", "/api/giris-firmalar", Yetki::acik, r_giris_firmalar);
  rota("POST", "/api/cikis", Yetki::acik, r_cikis);
  rota("POST", "/api/firma-sec", Yetki::giris, r_firma_sec);
  rota("POST", "/api/sifre-degistir", Yetki::giris, r_sifre);
  rota("GET", "/api/firmalar", Yetki::giris, r_firmalar);
  rota("POST", "/api/firmalar", Yetki::yonetici, r_firma_ekle);
  rota("PUT", "/api/firmalar/(\\d+)", Yetki::yonetici, r_firma_guncelle);
  rota("GET", "/api/kullanicilar", Yetki::yonetici, r_kullanicilar);
  rota("PUT", "/api/kullanicilar/(\\d+)", Yetki::yonetici, r_kullanici_kaydet);
  // Shares its handler with the PUT row, but this pattern has no group: PUT "/api/kullanicilar/7"
  // captures "7", while a POST brings no id in its path.
  rota("POST", "/api/kullanicilar", Yetki::yonetici, r_kullanici_kaydet);

  // Cards.
  rota("GET", KART_DESEN, Yetki::oturum, r_kart_liste);
  // Groups inside KART_DESEN are numbered before the id's, so adding or removing one there shifts
  // the id's group number in these rows.
  rota("GET", KART_DESEN + "/(\\d+)", Yetki::oturum, r_kart_bir);
  rota("POST", KART_DESEN, Yetki::oturum, r_kart_ekle);
  rota("PUT", KART_DESEN + "/(\\d+)", Yetki::oturum, r_kart_guncelle);
  rota("DELETE", KART_DESEN + "/(\\d+)", Yetki::oturum, r_kart_sil);
  rota("POST", "/api/ice-aktar/(cari|stok)", Yetki::oturum, r_ice_aktar);
  rota("POST", "/api/toplu-fiyat", Yetki::oturum, r_toplu_fiyat);
  // The optional group lets one filter see both the list ("/api/k/stok") and a single card
  // ("/api/k/stok/12"), so it must cope with both answers.
  kasiyer_suzgeci("/api/k/stok(/\\d+)?", stok_kartlari_kasiyere);
  kasiyer_suzgeci("/api/k/kasa(/\\d+)?", kasa_kartlari_kasiyere);
  kasiyer_suzgeci("/api/k/banka(/\\d+)?", banka_kartlari_kasiyere);

  // Documents.
  rota("GET", "/api/belge", Yetki::oturum, r_belge_liste);
  rota("GET", "/api/belge/(\\d+)", Yetki::oturum, r_belge_bir);
  rota("GET", "/api/belge-no", Yetki::oturum, r_belge_no);
  rota("POST", "/api/belge", Yetki::oturum, r_belge_ekle);
  rota("PUT", "/api/belge/(\\d+)", Yetki::oturum, r_belge_guncelle);
  rota("DELETE", "/api/belge/(\\d+)", Yetki::oturum, r_belge_sil);
  rota("POST", "/api/belge/(\\d+)/donustur", Yetki::oturum, r_belge_donustur);

  kasiyer_denetimi("GET", "/api/belge", belge_listesi_kasiyere);
  kasiyer_denetimi("*", "/api/belge-no", belge_no_kasiyere);
  kasiyer_denetimi("POST", "/api/belge", belge_ekle_kasiyere);
  // For "/api/belge/5/donustur" the groups are "5" and "/donustur"; for "/api/belge/5" the second
  // is unmatched. No path fits two of these four patterns with the same method, so their order
  // among themselves is free.
  kasiyer_denetimi("*", "/api/belge/(\\d+)(/.*)?", belge_kasiyere);

  // Money, cheques, stock movements, quick sale.
  rota("GET", "/api/finans", Yetki::oturum, r_finans_liste);
  rota("GET", "/api/finans/(\\d+)", Yetki::oturum, r_finans_bir);
  rota("POST", "/api/finans", Yetki::oturum, r_finans_ekle);
  rota("DELETE", "/api/finans/(\\d+)", Yetki::oturum, r_finans_sil);
  rota("GET", "/api/cek", Yetki::oturum, r_cek_liste);
  rota("POST", "/api/cek/(\\d+)/islem", Yetki::oturum, r_cek_islem);
  rota("GET", "/api/stokhareket", Yetki::oturum, r_stokhar_liste);
  rota("POST", "/api/stokhareket", Yetki::oturum, r_stokhar_ekle);
  rota("DELETE", "/api/stokhareket/(\\d+)", Yetki::oturum, r_stokhar_sil);
  rota("POST", "/api/pos", Yetki::oturum, r_pos);
  kasiyer_denetimi("GET", "/api/finans", finans_listesi_kasiyere);
  // Wider than the routes' (\\d+): the group may be empty or hold something other than digits, so
  // the check cannot count on a number.
  kasiyer_denetimi("*", "/api/finans/(.*)", finans_kasiyere);
  kasiyer_denetimi("POST", "/api/finans", finans_ekle_kasiyere);

  // Reports.
  rota("GET", "/api/rapor/(\\w+)", Yetki::oturum, r_rapor);
  // One value of the (\\w+) in the route above; other report names match no filter in this table.
  kasiyer_suzgeci("/api/rapor/stok_ekstre", stok_ekstresi_kasiyere);

  // Reminders and notes.
  rota("GET", "/api/hatirlatmalar", Yetki::oturum, r_hatirlatmalar);
  rota("GET", "/api/hatirlatma-liste", Yetki::oturum, r_hatirlatma_liste);
  rota("POST", "/api/hatirlatma", Yetki::oturum, r_hatirlatma_kaydet);
  rota("POST", "/api/hatirlatma/(\\d+)/tamam", Yetki::oturum, r_hatirlatma_tamam);
  rota("POST", "/api/hatirlatma-ertele", Yetki::oturum, r_hatirlatma_ertele);
  rota("DELETE", "/api/hatirlatma/(\\d+)", Yetki::oturum, r_hatirlatma_sil);
  rota("GET", "/api/notlar", Yetki::oturum, r_notlar);
  rota("POST", "/api/not", Yetki::oturum, r_not_kaydet);
  rota("DELETE", "/api/not/(\\d+)", Yetki::oturum, r_not_sil);
  // Covers "/api/hatirlatmalar" only; "/api/hatirlatma-liste" does not match.
  kasiyer_suzgeci("/api/hatirlatmalar", hatirlatmalar_kasiyere);

  // Backups.
  rota("GET", "/api/yedek", Yetki::yonetici, r_yedek);
  rota("GET", "/api/yedekler", Yetki::yonetici, r_yedekler);
  rota("POST", "/api/yedek-ayar", Yetki::yonetici, r_yedek_ayar);
  rota("POST", "/api/yedek-simdi", Yetki::yonetici, r_yedek_simdi);
  rota("POST", "/api/yedek-geri-yukle", Yetki::yonetici, r_yedek_geri_yukle);
  // The only row with `ham` set: its body is streamed to a temporary file and takes nothing from
  // the parse budget, whereas the row above receives parsed JSON.
  rota("POST", "/api/geri-yukle", Yetki::yonetici, r_geri_yukle, true);
}
