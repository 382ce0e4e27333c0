// The digest, the encodings and the comparison of storage/kripto.h.
#include "storage/kripto.h"

#include <gtest/gtest.h>

TEST(Kripto, Sha256BilinenOzetler) {
  struct {
    std::string girdi;
    const char* ozet;
  } tablo[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& t : tablo) {
    const std::string oz = sha256(t.girdi);
    // The digest comes back as 32 raw bytes; onaltilik turns them into the 64 digits compared
    // next.
    EXPECT_EQ(oz.size(), 32u);
    // The message is cut to 20 characters because one input is a million long.
    EXPECT_EQ(onaltilik(oz), t.ozet) << t.girdi.substr(0, 20);
  }
}

TEST(Kripto, Base64) {
  // Lengths that leave one or two bytes over end in "==" or "=". The explicit 4 keeps the final
  // zero byte, which a plain C string would lose.
  const std::pair<std::string, std::string> tablo[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
      {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {std::string("\xfb\xff\xbf\x00", 4), "+/+/AA=="},
  };
  for (const auto& [g, b] : tablo) EXPECT_EQ(base64(g), b) << g;
}

TEST(Kripto, SabitSureliEsit) {
  EXPECT_TRUE(sabit_sureli_esit("", ""));
  EXPECT_TRUE(sabit_sureli_esit("abc", "abc"));
  EXPECT_FALSE(sabit_sureli_esit("abc", "abd"));
  EXPECT_FALSE(sabit_sureli_esit("abc", "ab"));
  // A comparison stopping at the zero byte would see "a" twice and answer true.
  EXPECT_FALSE(sabit_sureli_esit(std::string("a\0b", 3), std::string("a\0c", 3)));
  // Small bytes keep their leading zero, and bytes above 7f must not be sign-extended.
  EXPECT_EQ(onaltilik(std::string("\x00\x9f\xff", 3)), "009fff");
}
