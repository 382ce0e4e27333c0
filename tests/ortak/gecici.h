#pragma once
// Shared test fixtures: a temporary folder that deletes itself, and a real
// database file inside one.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "storage/veritabani.h"

// A new, empty folder "<on_ek>XXXXXX" under the system's temporary folder
// (TMPDIR; %TEMP% on Windows), made only for the caller (mkdtemp).
std::filesystem::path yeni_gecici_klasor(std::string_view on_ek);

// A new, empty folder under the system's temporary folder (TMPDIR), unique
// to this object, removed with everything in it when the object goes.
class GeciciKlasor {
 public:
  GeciciKlasor();
  ~GeciciKlasor();
  GeciciKlasor(const GeciciKlasor&) = delete;
  GeciciKlasor& operator=(const GeciciKlasor&) = delete;

  const std::filesystem::path& yol() const { return yol_; }
  // The path of `ad` inside the folder, as text (nothing is created).
  std::string dosya(std::string_view ad) const;

 private:
  std::filesystem::path yol_;
};

// A Veritabani on "<temporary folder>/veri/halvoren.db", made the way the
// program makes it at start-up (schema, views, version).
class GeciciVeritabani {
 public:
  GeciciVeritabani();
  Veritabani& db() { return *db_; }
  Veritabani* operator->() { return db_.get(); }
  const GeciciKlasor& klasor() const { return klasor_; }
  Baglanti baglan() { return db_->baglan(); }

 private:
  GeciciKlasor klasor_;
  std::unique_ptr<Veritabani> db_;
};
