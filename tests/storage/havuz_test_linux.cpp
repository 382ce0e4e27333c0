// The set of reusable connections when its file is removed while open
// (Windows refuses to remove an open file).
#include <gtest/gtest.h>

#include <filesystem>

#include "ortak/gecici.h"
#include "storage/havuz.h"
#include "storage/veritabani.h"

namespace {

class HavuzDosyaTest : public ::testing::Test {
 protected:
  GeciciVeritabani v;
  BaglantiHavuzu h{[this] { return v.baglan(); }, 16, v->yol};
};

}  // namespace

// The file gone from its path: the kept connection to the old one is not
// handed out, and the new one fails as a fresh one would.
TEST_F(HavuzDosyaTest, DosyaGidinceEskiBaglantiVerilmez) {
  { OduncBaglanti c = h.al(); }
  ASSERT_EQ(h.bosta(), 1u);
  for (const char* ek : {"", "-wal", "-shm"}) std::filesystem::remove(v->yol + ek);
  std::filesystem::create_directory(v->yol);
  EXPECT_THROW(h.al(), VeritabaniHatasi);
  EXPECT_EQ(h.bosta(), 0u);
}
