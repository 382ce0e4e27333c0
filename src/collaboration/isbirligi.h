#pragma once
// Reminders, the reminder panel, personal notes and the chat.
//
// Reminders and notes belong to the company selected in the session; the
// chat is global. Everything here is reached through the route handlers at
// the end of this header; the rest is what other parts of the program (the
// cashier filter) and the tests need to see.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "istek/baglam.h"
#include "storage/baglanti.h"
#include "storage/json.h"

// ---------------------------------------------------------------- reminders

// Repetition value of a reminder -> its label ("" repeats never).
extern const std::vector<std::pair<std::string, std::string>> HATIRLATMA_TEKRAR;

// The ISO date `t` moved forward by `adet` steps of the repetition `tekrar`:
// "hafta" 7 days, "yil" 12 months, any other value one month. A month step
// keeps the day unless the new month is shorter (2024-01-31 -> 2024-02-29).
// Throws Hata 400 when `t` is no date or the result would pass the year 9999.
std::string tarih_ekle(std::string_view t, std::string_view tekrar, int adet = 1);

// The reminder `hid` when the caller sees it: it belongs to the selected
// company and is the caller's own or shared. Anything else, none included,
// is Hata "Hatırlatma bulunamadı" (404).
Json _hatirlatma_kendi(Baglam& c, std::optional<int64_t> hid);

// ---------------------------------------------------------------- panel

inline constexpr int YAKLASAN_GUN = 7;     // look-ahead of manual and cheque reminders
inline constexpr int FATURA_ONCE_GUN = 3;  // look-ahead of invoice reminders

// The automatic items of the panel for the selected company and the day
// `bugun_s` (ISO): cheques in the portfolio, invoices with an open amount,
// then at most 20 stock items at or below their minimum. Reads only.
Json otomatik_hatirlatmalar(Baglam& c, const std::string& bugun_s);

// A quantity as Turkish display text: thousands with ".", at most three
// decimals after ",", trailing zeros dropped (1234.5 -> "1.234,5").
std::string fmt_miktar(const Json& x);

// Whether a panel item is one a cashier is not shown: cheques and purchase
// invoices (documents the cashier may not open).
bool kasiyere_kapali_hatirlatma(const Json& oge);
// The panel of GET "/api/hatirlatmalar" as a cashier sees it: every list
// without the items above, "sayi" counted again over the lists "gecikmis"
// and "bugun". Anything but an object is left as it is. Handed to the
// cashier gate with the route table.
Json hatirlatmalar_kasiyere(Json panel);

// ---------------------------------------------------------------- chat

inline constexpr size_t SOHBET_UZUNLUK = 2000;       // longest message, in characters
inline constexpr double SOHBET_CEVRIMICI_SN = 30.0;  // online while the last poll is younger

// The channel key of a client value: 0 for the general room, else another
// user's id. `gonderim`: the key is to be sent to, so that user must be
// active; reading and marking accept a user deactivated since.
// Throws Hata "Geçersiz değer: ..." or "Kişi bulunamadı" (400).
int64_t sohbet_kanal(Baglam& c, const Json& deger, bool gonderim = true);
// The answer form of a message row (id, gonderen, alici, metin, zaman,
// gonderen_ad) with `ben` for the user `kullanici_id`.
Json sohbet_satir(const Json& satir, int64_t kullanici_id);
// Moves the marker of (user, channel) up to `son_id`; never down. Does not commit.
void sohbet_okundu_yaz(Baglanti& con, int64_t kullanici_id, int64_t kanal, int64_t son_id);

// Presence: user id -> the Unix time of that user's last status poll. In
// memory only, guarded by its own lock; no database work under it.
class SohbetGoruldu {
 public:
  using Saat = std::function<double()>;  // Unix seconds with fraction
  SohbetGoruldu();
  // Records that `kullanici_id` polls now; answers the time used.
  double gordu(int64_t kullanici_id);
  // For each id, whether its last poll lies less than SOHBET_CEVRIMICI_SN before `an`.
  std::vector<bool> cevrimici(const std::vector<int64_t>& kimlikler, double an) const;
  // Test seams: the clock (none: the wall clock) and forgetting everyone.
  void saat_ayarla(Saat saat);
  void temizle();

 private:
  mutable std::mutex kilit_;
  Saat saat_;
  std::map<int64_t, double> son_;
};
extern SohbetGoruldu SOHBET_GORULDU;

// ---------------------------------------------------------------- routes

Yanit r_sohbet_durum(Baglam& c);      // GET    /api/sohbet/durum
Yanit r_sohbet_mesajlar(Baglam& c);   // GET    /api/sohbet/mesajlar
Yanit r_sohbet_gonder(Baglam& c);     // POST   /api/sohbet/gonder
Yanit r_sohbet_okundu(Baglam& c);     // POST   /api/sohbet/okundu

Yanit r_hatirlatmalar(Baglam& c);     // GET    /api/hatirlatmalar
Yanit r_hatirlatma_liste(Baglam& c);  // GET    /api/hatirlatma-liste
Yanit r_hatirlatma_kaydet(Baglam& c); // POST   /api/hatirlatma
Yanit r_hatirlatma_tamam(Baglam& c);  // POST   /api/hatirlatma/(\d+)/tamam
Yanit r_hatirlatma_ertele(Baglam& c); // POST   /api/hatirlatma-ertele
Yanit r_hatirlatma_sil(Baglam& c);    // DELETE /api/hatirlatma/(\d+)

Yanit r_notlar(Baglam& c);            // GET    /api/notlar
Yanit r_not_kaydet(Baglam& c);        // POST   /api/not
Yanit r_not_sil(Baglam& c);           // DELETE /api/not/(\d+)
