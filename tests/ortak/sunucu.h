#pragma once
// Route-test fixtures: the real server on a loopback port over a fresh
// database in a temporary folder, and a small HTTP client.
//
//   TestSunucu s;                          // temp folder, "halvoren.db", ROTALAR
//                                          // filled, server on 127.0.0.1:<free port>
//   std::string tok = s.oturum_hazirla();  // company + "yonetici" user + session,
//                                          // inserted with SQL; answers the cookie token
//   std::string kas = s.oturum_hazirla("kasiyer");         // another user, own company
//   std::string yok = s.oturum_hazirla("kullanici", false); // session without company
//   TestOturum o = s.oturum_olustur("kasiyer", true, firma_id);  // ids too; an
//                                          // existing company when firma_id is given
//
//   Cevap c = s.get("/api/durum", tok);    // cookie "hv_oturum=<tok>" when tok is given
//   c.durum == 200; c.json()["kurulu"]; c.baslik("content-type") (any case);
//   Cevap p = s.post("/api/x", Json{{"a", 1}}, tok);  // post/put/del add "X-PV-Istek: 1"
//   Cevap d = s.del("/api/x/3", tok);
//   Cevap r = s.istek("PATCH", "/api/x", "body", {{"X-Bir", "1"}});
//                                          // exactly this method, target, body and
//                                          // headers; only Host (127.0.0.1:<port>) and,
//                                          // for a body or a method but GET,
//                                          // Content-Length are added when not given
//   r.cerez()                              // token of "Set-Cookie: hv_oturum=...", ""
//                                          // when cleared, none without the header
//
//   TestSunucu t({}, {test_rota("POST", "/api/deneme", Yetki::oturum, r_deneme)});
//                                          // extra rows after the program's table
//
//   s.db()      the Veritabani (also set as DB while the server runs)
//   s.baglan()  a new connection for direct SQL (commit yourself)
//   s.yaz(sql, p), s.deger(sql, p), s.satir_listesi(sql, p)
//               one statement on a connection of its own (yaz commits)
//   s.klasor()  the temporary folder; s.port() the bound port
//
// Istemci i(s.port()) keeps one keep-alive connection: i.istek(...) as
// above; i.ham(bytes) sends raw bytes and answers what arrives until the
// server closes or goes quiet; i.kapandi() tells whether the server has
// closed the connection.
//
// Every user made by oturum_hazirla has the password TEST_SIFRE.
//
// ROTALAR and DB are process-wide: a second TestSunucu made while one runs
// refills ROTALAR (the first one's extra rows are gone) and takes over DB.
// Make one at a time, or give both the same extra rows.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "server/isleyici.h"
#include "server/rota.h"
#include "storage/baglanti.h"
#include "storage/json.h"

class Veritabani;
class Sunucu;

inline constexpr const char* TEST_SIFRE = "test1234";

using Basliklar = std::vector<std::pair<std::string, std::string>>;

struct Cevap {
  int durum = 0;
  Basliklar basliklar;  // in the order received
  std::string govde;
  bool kapandi = false;  // the server said "Connection: close" or closed

  // The first header of that name (case-insensitive), or none.
  std::optional<std::string> baslik(std::string_view ad) const;
  // Every header of that name, in order.
  std::vector<std::string> hepsi(std::string_view ad) const;
  Json json() const;
  std::optional<std::string> cerez() const;
};

class Istemci {
 public:
  explicit Istemci(uint16_t port);
  ~Istemci();
  Istemci(const Istemci&) = delete;
  Istemci& operator=(const Istemci&) = delete;

  Cevap istek(const std::string& metod, const std::string& hedef, const std::string& govde = "",
              const Basliklar& basliklar = {});
  // Sends raw bytes on the connection; answers everything received until
  // the server closes it or sends nothing for `sessiz_ms`.
  std::string ham(const std::string& bytes, int sessiz_ms = 1000);
  // Whether the server has closed the connection (waits up to `ms`).
  bool kapandi(int ms = 1000);

  struct Ic;

 private:
  std::unique_ptr<Ic> ic_;
};

// Member names of a JSON object, in order.
inline std::vector<std::string> adlar(const Json& o) {
  std::vector<std::string> v;
  for (auto& [ad, _] : o.items()) v.push_back(ad);
  return v;
}

struct TestOturum {
  std::string token;  // the cookie value
  int64_t kullanici_id = 0;
  std::optional<int64_t> firma_id;
  std::string ad;             // display name
  std::string kullanici_adi;  // sign-in name
};

class TestSunucu {
 public:
  // `tablo` false: the extra rows alone, without the program's table.
  explicit TestSunucu(SunucuAyar ayar = {}, std::vector<Rota> ek_rotalar = {}, bool tablo = true);
  ~TestSunucu();
  TestSunucu(const TestSunucu&) = delete;
  TestSunucu& operator=(const TestSunucu&) = delete;

  uint16_t port() const;
  Veritabani& db() { return *db_; }
  const std::filesystem::path& klasor() const { return klasor_; }
  Baglanti baglan();
  // Direct SQL, each call on a connection of its own: yaz runs one statement
  // and commits (answers the rowid an INSERT added), deger answers the first
  // column of the first row (the integer 0 for none or NULL), satir_listesi
  // every row as an array of objects.
  int64_t yaz(const std::string& sql, const Json& p = nullptr);
  Json deger(const std::string& sql, const Json& p = nullptr);
  Json satir_listesi(const std::string& sql, const Json& p = nullptr);

  Cevap istek(const std::string& metod, const std::string& hedef, const std::string& govde = "",
              const Basliklar& basliklar = {});
  Cevap get(const std::string& hedef, const std::string& cerez = "");
  Cevap post(const std::string& hedef, const Json& govde = Json::object(), const std::string& cerez = "");
  Cevap put(const std::string& hedef, const Json& govde = Json::object(), const std::string& cerez = "");
  Cevap del(const std::string& hedef, const std::string& cerez = "");

  std::string oturum_hazirla(const std::string& rol = "yonetici", bool firma = true);
  TestOturum oturum_olustur(const std::string& rol = "yonetici", bool firma = true,
                            std::optional<int64_t> firma_id = std::nullopt);

 private:
  std::filesystem::path klasor_;
  std::unique_ptr<Veritabani> db_;
  SunucuAyar ayar_;
  std::unique_ptr<Sunucu> sunucu_;
  std::thread is_;
};

// A route row for TestSunucu's extra rows.
Rota test_rota(const std::string& metod, const std::string& desen, Yetki yetki, RotaIsleyici isleyici,
               bool ham = false);

// A fresh temporary folder of this test process, removed by the caller.
std::filesystem::path test_klasoru_yap();
