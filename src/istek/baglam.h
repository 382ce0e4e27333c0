#pragma once
// The request context handed to every route handler, and the answer forms.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "storage/baglanti.h"
#include "storage/json.h"

struct Baglam {
  Baglanti& con;  // the request's connection; the pipeline commits or rolls back
  // Session record {token, firma_id, bitis, id, ad, kullanici_adi, rol}, or null.
  Json kul;
  std::map<std::string, std::string> q;  // decoded query, last value wins
  Json govde;                             // body when it is a JSON object, else {}
  std::vector<std::string> m;             // groups of the route pattern
  // On a raw-body route the path of the file holding the body (an empty
  // file for an empty body); the file is removed before the answer is
  // written.
  std::optional<std::string> ham_dosya;
  std::optional<std::string> cerez;       // token: set cookie; "": clear; none: leave
  std::string ip;                         // client address
  // The database write lock this request holds (null for GET). A handler
  // lets it go for a while only through KilitBirak (istek/kilit_birak.h).
  std::unique_lock<std::mutex>* yazma_kilidi = nullptr;

  Baglam(Baglanti& con_, Json kul_, std::map<std::string, std::string> q_, Json govde_,
         std::vector<std::string> m_, std::optional<std::string> ham_dosya_)
      : con(con_), kul(std::move(kul_)), q(std::move(q_)),
        govde(govde_.is_object() ? std::move(govde_) : Json::object()), m(std::move(m_)),
        ham_dosya(std::move(ham_dosya_)) {}

  // The company selected in the session. Only `oturum` routes read it, whose
  // level guarantees a session with a company; anything else is a fault of
  // the program and surfaces as an unexpected error (500).
  int64_t fid() const {
    if (!kul.is_object() || !kul.contains("firma_id") || !kul["firma_id"].is_number_integer())
      throw std::logic_error("oturumda firma yok");
    return kul["firma_id"].get<int64_t>();
  }
};

// A file to download: sent as an attachment with its name.
struct Indirme {
  std::string veri;
  std::string tip;
  std::string ad;
};

// What a handler answers: a JSON value, or a download.
struct Yanit {
  Json deger;
  std::optional<Indirme> dosya;
  // An answer already written as JSON text (a long list), sent as it is. It
  // passes the cashier's answer filter untouched: only for paths that the
  // filter leaves alone, or with what the filter would hide left out by the
  // handler itself.
  std::optional<std::string> metin;
  Yanit(Json j) : deger(std::move(j)) {}
  Yanit(Indirme d) : dosya(std::move(d)) {}
  static Yanit yazilmis(std::string json) {
    Yanit y(Json(nullptr));
    y.metin = std::move(json);
    return y;
  }
};

// A whole number written in a path ("12" of /api/belge/12), or none when
// it does not fit a 64-bit integer (such an id names no row: not found).
inline std::optional<int64_t> yol_sayisi(const std::string& s) {
  if (s.empty() || s.size() > 19) return std::nullopt;
  int64_t n = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return std::nullopt;
    const int d = ch - '0';
    if (n > (INT64_MAX - d) / 10) return std::nullopt;
    n = n * 10 + d;
  }
  return n;
}

// The signed-in caller's user id. Only for routes whose level guarantees a
// session; without one it is a fault of the program (an exception, 500).
inline int64_t kullanici_id(const Baglam& c) { return c.kul.at("id").get<int64_t>(); }

// Whether the caller is an administrator; false without a session.
inline bool yonetici_mi(const Baglam& c) {
  return c.kul.is_object() && c.kul.value("rol", Json()) == "yonetici";
}

// Whether the caller has the role `kasiyer`.
inline bool kasiyer_mi(const Baglam& c) {
  return c.kul.is_object() && c.kul.value("rol", Json()) == "kasiyer";
}

// Query values by key (the decoded query, last value wins):
//  - sorgu_metni: the value, null when the key is not there;
//  - sorgu_dolu: the value, null when the key is not there or its value is empty;
//  - sorgu_degeri: the value as JSON text, JSON null when the key is not there.
inline const std::string* sorgu_metni(const Baglam& c, const char* ad) {
  auto it = c.q.find(ad);
  return it == c.q.end() ? nullptr : &it->second;
}
inline const std::string* sorgu_dolu(const Baglam& c, const char* ad) {
  const std::string* v = sorgu_metni(c, ad);
  return v && !v->empty() ? v : nullptr;
}
inline Json sorgu_degeri(const Baglam& c, const char* ad) {
  const std::string* v = sorgu_metni(c, ad);
  return v ? Json(*v) : Json(nullptr);
}
