// The Windows command line of an argument vector, as the C run-time reads
// it back (the same answers on every system: it is plain text).
#include <gtest/gtest.h>

#include "desktop/komut_satiri.h"

TEST(KomutSatiri, CalismaZamaniKurallari) {
  struct Durum {
    std::vector<std::string> arg;
    std::string satir;
  };
  const Durum durumlar[] = {
      {{"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe", "--app=http://127.0.0.1:8765/"},
       "\"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe\" --app=http://127.0.0.1:8765/"},
      // A profile folder with a blank: the whole argument in quotes.
      {{"b.exe", "--user-data-dir=C:\\Users\\Ayşe Can\\Pencere"}, "b.exe \"--user-data-dir=C:\\Users\\Ayşe Can\\Pencere\""},
      {{"b.exe", ""}, "b.exe \"\""},
      {{"b.exe", "a\tb"}, "b.exe \"a\tb\""},
      // A quote inside gets a backslash; backslashes before it are doubled.
      {{"b.exe", "a\"b"}, "b.exe a\\\"b"},
      {{"b.exe", "a\\\"b"}, "b.exe a\\\\\\\"b"},
      // Backslashes elsewhere stay single, but are doubled before the closing quote.
      {{"b.exe", "C:\\a\\b"}, "b.exe C:\\a\\b"},
      {{"b.exe", "C:\\a b\\"}, "b.exe \"C:\\a b\\\\\""},
      {{"b.exe", "C:\\ab\\"}, "b.exe C:\\ab\\"},
      // Shell characters mean nothing here.
      {{"b.exe", "&", "|", "%PATH%", "^"}, "b.exe & | %PATH% ^"},
      {{}, ""},
  };
  for (const auto& d : durumlar) EXPECT_EQ(komut_satiri(d.arg), d.satir) << d.satir;
}
