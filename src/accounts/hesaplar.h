#pragma once
// Users, companies and sign-in: the first-run set-up, the sign-in with its
// attempt limiter, sign-out, company choice, password change and the
// administration of companies and users.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "istek/baglam.h"
#include "storage/baglanti.h"
#include "storage/json.h"

// ---------------------------------------------------------------------------
// Sign-in attempt limiter.
//
// Counts failed sign-ins in memory per (address, name) pair and per address
// (a name longer than 256 bytes is kept by its digest),
// and locks either for a fixed time once its count within a sliding window
// reaches its limit. Nothing is stored in the database; a restart forgets
// every count and lock. All methods may be called from any thread.
class GirisSiniri {
 public:
  static constexpr int KUL_HAK = 5;      // failures of one pair that lock it
  static constexpr int KUL_CEZA = 300;   // seconds a pair stays locked
  static constexpr int IP_HAK = 20;      // failures of one address that lock it
  static constexpr int IP_CEZA = 900;    // seconds an address stays locked
  static constexpr int PENCERE = 900;    // seconds a failure keeps counting

  using Saat = std::function<double()>;         // Unix seconds with fraction
  using Bekleme = std::function<void(double)>;  // waits that many seconds

  // A limiter with no records; `saat` defaults to the system's wall clock,
  // the pause of a failed sign-in to a real sleep.
  GirisSiniri();

  // Seconds left of the longer of the two locks concerning this request
  // (address record and pair record), 0 when neither is locked. Creates
  // nothing.
  int kalan(const std::string& ip, const std::string& kadi);
  // Records one failure for the pair and for the address. Answers 0 when
  // the pair is locked afterwards, else the attempts the pair has left.
  int hata(const std::string& ip, const std::string& kadi);
  // Forgets the pair's failures after a successful sign-in; the address's
  // count stays.
  void basarili(const std::string& ip, const std::string& kadi);

  // The Turkish text of a wait of `sn` seconds ("45 saniye", "5 dakika").
  static std::string _sure_metni(double sn);

  // The pause of a failed sign-in, through the replaceable waiting function.
  void bekle(double sn);

  // Test seams: the clock and the pause. Set them before requests run.
  void saat_ayarla(Saat saat);
  void bekleme_ayarla(Bekleme bekleme);
  size_t kayit_sayisi();
  size_t anahtar_baytlari();  // bytes of every record's key


 private:
  struct SiraGirdisi {
    std::mutex m;
    int bekleyen = 0;  // turns taken or waited for
  };

 public:
  // Sign-in attempts from one address are served one after another, as
  // they would be under one lock, without holding the database write lock:
  // the constructor waits for this address's turn, the destructor ends it.
  class Sira {
   public:
    Sira(GirisSiniri& s, std::string ip);
    ~Sira();
    Sira(const Sira&) = delete;
    Sira& operator=(const Sira&) = delete;

   private:
    GirisSiniri& s_;
    std::string ip_;
    SiraGirdisi* g_;
  };

 private:
  struct Kayit {
    std::deque<double> denemeler;  // failure times still counting, oldest first
    double bitis = 0;              // end of the lock; 0 when never locked
  };
  using Anahtar = std::tuple<std::string, std::string, std::string>;  // (tag, ip, name)

  // Drops dead records when the map holds more than 5000 or a minute has
  // passed since the last sweep; `kilit` is held.
  void _temizle(double simdi);
  double _simdi();

  std::mutex kilit;
  std::map<Anahtar, Kayit> kayit;
  double son_temizlik_ = 0;  // time of the last sweep

  std::mutex ayar_kilidi;  // guards saat_ and bekleme_
  Saat saat_;
  Bekleme bekleme_;

  std::mutex sira_kilidi;
  std::map<std::string, SiraGirdisi> siralar;
};

// The one limiter of the process, shared by every connection thread.
extern GirisSiniri GIRIS_SINIRI;

// The pause, in seconds, of every failed sign-in.
inline constexpr double GIRIS_GECIKME = 0.6;

// ---------------------------------------------------------------------------
// Companies.

// The fields a client may write, in this order.
extern const std::vector<std::string> FIRMA_ALANLAR;

// Cleans a company body: only the FIRMA_ALANLAR present in `g`, in that
// order, each converted to what is stored. Throws Hata for a bad
// `varsayilan_kdv`, `varsayilan_kasa_id` or `logo`.
Json firma_veri(const Json& g);

// Gives a company just inserted its default till "K00001" "Merkez Kasa"
// (which becomes its `varsayilan_kasa_id`) and its three starting groups.
// Does not commit.
void firma_varsayilanlari(Baglanti& con, int64_t fid);

// ---------------------------------------------------------------------------
// Route handlers.
Yanit r_kurulum(Baglam& c);          // POST /api/kurulum
// Before the set-up's body is read: Hata("Kurulum zaten yapılmış", 403)
// once a user exists, so that no body is taken in for a set-up made.
void kurulum_on_denetimi(Baglanti& con);
Yanit r_giris(Baglam& c);            // POST /api/giris
Yanit r_giris_firmalar(Baglam& c);   // GET  /api/giris-firmalar
Yanit r_cikis(Baglam& c);            // POST /api/cikis
Yanit r_firma_sec(Baglam& c);        // POST /api/firma-sec
Yanit r_sifre(Baglam& c);            // POST /api/sifre-degistir
Yanit r_firmalar(Baglam& c);         // GET  /api/firmalar
Yanit r_firma_ekle(Baglam& c);       // POST /api/firmalar
Yanit r_firma_guncelle(Baglam& c);   // PUT  /api/firmalar/(\d+)
Yanit r_kullanicilar(Baglam& c);     // GET  /api/kullanicilar
Yanit r_kullanici_kaydet(Baglam& c); // PUT  /api/kullanicilar/(\d+), POST /api/kullanicilar
