// The value helpers, each against a table of cases.
#include "storage/yardimci.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <thread>

#include "ortak/gecici.h"

namespace {

// The message of the Hata that `f` throws, or "" when it throws none.
template <class F>
std::string hata_mesaji(F f) {
  // Only Hata is caught here; an exception of another type leaves the helper and fails the calling
  // test. The "" returned when nothing is thrown differs from each expected message, so input that
  // is wrongly accepted fails too.
  try {
    f();
  } catch (const Hata& h) {
    // EXPECT rather than ASSERT, because gtest's fatal checks need a function that returns void. A
    // Hata with another code, such as the 422 of para, can't be tested through this helper.
    EXPECT_EQ(h.kod, 400);
    return h.mesaj;
  }
  return "";
}

TEST(Hata, KodVarsayilani400) {
  Hata h("Olmadı");
  EXPECT_EQ(h.kod, 400);
  EXPECT_STREQ(h.what(), "Olmadı");
  EXPECT_EQ(Hata("Yok", 404).kod, 404);
}

TEST(Zaman, BugunVeSimdiBicimleri) {
  EXPECT_TRUE(std::regex_match(bugun(), std::regex(R"(\d{4}-\d{2}-\d{2})")));
  Zaman z = simdi();
  EXPECT_TRUE(std::regex_match(z.iso_saniye(), std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})")));
  EXPECT_TRUE(std::regex_match(z.bicim("%Y%m%d_%H%M%S"), std::regex(R"(\d{8}_\d{6})")));
  EXPECT_GE(z.mikro, 0);
  EXPECT_LT(z.mikro, 1000000);
  // Both texts come from the same Zaman, so midnight passing during the test can't make them
  // differ.
  EXPECT_EQ(z.bicim("%Y-%m-%d"), z.iso_saniye().substr(0, 10));
  // time() drops the fraction of the second and the two clocks are read one after the other, hence
  // the tolerance.
  EXPECT_NEAR(unix_simdi(), static_cast<double>(std::time(nullptr)), 2.0);
}

TEST(BosMu, Tablo) {
  // Negative zero counts as empty as well, since it compares equal to zero.
  for (const Json& v : {Json(nullptr), Json(false), Json(0), Json(0.0), Json(-0.0), Json(""), Json::array(),
                        Json::object()})
    EXPECT_TRUE(bos_mu(v)) << v.dump();
  // Emptiness goes by the value itself, not by what it might convert to: " " and "0" are texts
  // with content, and an array holding one 0 has an element.
  for (const Json& v : {Json(true), Json(1), Json(0.5), Json(" "), Json("0"), Json::array({0}), Json(NAN)})
    EXPECT_FALSE(bos_mu(v)) << v.dump();
}

TEST(SayiMetni, KisaGidisDonusMetni) {
  struct {
    double d;
    const char* metin;
  } tablo[] = {{20.0, "20.0"},      {-0.0, "-0.0"},        {0.1 + 0.2, "0.30000000000000004"},
               {2.675, "2.675"},     {1e16, "1e+16"},       {1234567890123456.0, "1234567890123456.0"},
               {0.0001, "0.0001"},   {0.00001, "1e-05"},    {1.5e-7, "1.5e-07"},
               {123.456, "123.456"}, {-1e22, "-1e+22"},     {INFINITY, "inf"}};
  // The text has the fewest digits that read back as the same double: 0.1 + 0.2 needs seventeen.
  // Whole values keep ".0". The exponent form begins at 1e16 and below 0.0001, with at least two
  // exponent digits: 0.0001 stays plain, 0.00001 becomes "1e-05".
  for (const auto& t : tablo) EXPECT_EQ(sayi_metni(t.d), t.metin);
  // An integer gets no ".0", and a string comes back without quotes and with its spaces untouched.
  EXPECT_EQ(metni(Json(12)), "12");
  EXPECT_EQ(metni(Json(2.5)), "2.5");
  EXPECT_EQ(metni(Json("  a ")), "  a ");
}

TEST(Para, OrnekTablosu) {
  struct {
    Json x;
    double beklenen;
  } tablo[] = {
      {2.675, 2.68},     {1.005, 1.01},     {0.125, 0.13},       {2.665, 2.67},         {-2.675, -2.68},
      {-2.5, -2.5},      {1234.5678, 1234.57}, {0.1 + 0.2, 0.3},  {-0.005, -0.01},       {5, 5.0},
      {"2.675", 2.68},   {"1e3", 1000.0},   {1e20, 1e20},        {0.004, 0.0},          {99.995, 100.0},
      {-99.995, -100.0}, {"12.3456", 12.35}, {1e-7, 0.0},       {123456789012.345, 123456789012.35},
  };
  for (const auto& t : tablo) {
    // Rounding goes by the decimal text, with halves away from zero. The double 2.675 lies
    // slightly below 2.675, so rounding its binary value would give 2.67 where the table wants
    // 2.68. An exact half such as 0.125 gives 0.13, not the even neighbour 0.12.
    double r = para(t.x);
    EXPECT_EQ(r, t.beklenen) << t.x.dump() << " -> " << sayi_metni(r);
  }
}

TEST(Para, BosDegerlerPozitifSifir) {
  for (const Json& v : {Json(nullptr), Json(0), Json(""), Json(false), Json(-0.0), Json(0.0)}) {
    double r = para(v);
    EXPECT_EQ(r, 0.0) << v.dump();
    // 0.0 and -0.0 compare equal, so the check above can't see the sign. An input of -0.0 is
    // treated as empty and loses its sign.
    EXPECT_FALSE(std::signbit(r)) << v.dump();
  }
}

TEST(Para, SifiraYuvarlananEksiIsaretiniKorur) {
  double r = para(-0.004);
  EXPECT_EQ(r, 0.0);
  EXPECT_TRUE(std::signbit(r));
  // The text "-0" isn't an empty value, so unlike the number -0.0 it keeps its sign.
  EXPECT_TRUE(std::signbit(para(Json("-0"))));
  EXPECT_EQ(para(-0.004), para(Json(-0.004)));
}

TEST(Para, SayiOlmayanMetinVeSonsuzBeklenmeyenHata) {
  for (const Json& v : {Json("abc"), Json("1,5"), Json("inf"), Json("nan"), Json("Infinity"), Json("1e400"),
                        Json::array({1})}) {
    // The comma is no decimal sign here: "1,5" is refused, whereas sayi reads it as 1.5. These
    // inputs end in std::invalid_argument, which hata_mesaji wouldn't catch.
    EXPECT_THROW(para(v), std::invalid_argument) << v.dump();
  }
  // A number that is not finite is a sum of stored values past every bound:
  // a handled error.
  for (double d : {INFINITY, -INFINITY, NAN}) {
    // Caught by hand because both the code and the message matter, and hata_mesaji insists on 400.
    try {
      para(d);
      // Reached when para returns normally; without it a missing exception would pass unnoticed.
      ADD_FAILURE() << d;
    } catch (const Hata& h) {
      EXPECT_EQ(h.kod, 422);
      EXPECT_EQ(h.mesaj, "Kayıtlı tutarlar gösterilemeyecek kadar büyük; lütfen hatalı kaydı düzeltin");
    }
  }
  // Never infinity or not-a-number, also for the largest finite values.
  EXPECT_TRUE(std::isfinite(para(1.7976931348623157e308)));
}

TEST(Sayi, OrnekTablosu) {
  struct {
    const char* girdi;
    double beklenen;
  } tablo[] = {
      {"1.234,56", 1234.56}, {"1.234.567,89", 1234567.89}, {"1,5", 1.5},       {"1.5", 1.5},
      {"1.000", 1.0},        {"1,000", 1.0},               {"1,234.56", 1.23456}, {"₺ 1.234,56", 1234.56},
      {"12 500,75 ₺", 12500.75}, {"-3,5", -3.5},           {"1e3", 1000.0},   {"1_000", 1000.0},
      {",5", 0.5},           {"5.", 5.0},                  {"+2", 2.0},       {"\t7\n", 7.0},
      {"1e-400", 0.0},
  };
  // With a comma present, dots are dropped and the comma becomes the decimal point: "1.234,56"
  // gives 1234.56, and "1,234.56" gives 1.23456. Without a comma a single dot is decimal, so
  // "1.000" is 1 and not a thousand. A value too small for a double, "1e-400", becomes 0, while
  // "1e400" is refused.
  for (const auto& t : tablo) EXPECT_EQ(sayi(Json(t.girdi)), t.beklenen) << t.girdi;
}

TEST(Sayi, Reddedilenler) {
  const char* tablo[] = {"1.234.567", "1,234,567", " ", "₺", "inf", "-Infinity", "nan", "abc", "1__000",
                         "_1",        "1_",        ".", "1e",  "e3",  "1e400", "--1", "1.5.5"};
  // Repeated dots without a comma, or repeated commas, are refused instead of being taken as
  // thousands separators. An underscore must stand singly between digits. " " is an error although
  // "" yields the default.
  for (const char* g : tablo) EXPECT_EQ(hata_mesaji([&] { sayi(Json(g)); }), std::string("Geçersiz sayı: ") + g);
  // Input that isn't a string appears in the message as text: an array as its JSON, infinity as
  // "inf".
  EXPECT_EQ(hata_mesaji([] { sayi(Json::array({1})); }), "Geçersiz sayı: [1]");
  EXPECT_EQ(hata_mesaji([] { sayi(Json(INFINITY)); }), "Geçersiz sayı: inf");
}

TEST(Sayi, BosVeSayiTurleri) {
  // The second argument replaces null and "" and is 0 when left out.
  EXPECT_EQ(sayi(Json(nullptr), 3), 3.0);
  EXPECT_EQ(sayi(Json(""), 3), 3.0);
  EXPECT_EQ(sayi(Json(nullptr)), 0.0);
  EXPECT_EQ(sayi(Json(true)), 1.0);
  // false is a value here, not an empty one: the result is 0, not the default 9.
  EXPECT_EQ(sayi(Json(false), 9), 0.0);
  EXPECT_EQ(sayi(Json(7)), 7.0);
  EXPECT_EQ(sayi(Json(2.5)), 2.5);
}

TEST(Tamsayi, Tablo) {
  struct {
    Json v;
    std::optional<int64_t> beklenen;
  } tablo[] = {
      {nullptr, std::nullopt}, {"", std::nullopt}, {0, std::nullopt}, {0.0, std::nullopt}, {false, std::nullopt},
      {"0", std::nullopt},     {true, 1},          {3.7, 3},          {-3.7, -3},          {"00", 0},
      {" 0", 0},               {"+5", 5},          {"-12", -12},      {" 42 ", 42},        {"1_000", 1000},
      {17, 17},
  };
  // Empty values and the exact text "0" give no value, yet "00" and " 0" give the number 0;
  // callers must keep the two results apart. Numbers are cut toward zero, so -3.7 becomes -3.
  for (const auto& t : tablo) EXPECT_EQ(tamsayi(t.v), t.beklenen) << t.v.dump();
}

TEST(Tamsayi, Reddedilenler) {
  const char* tablo[] = {"3.5", "1e3", "abc", " ", "+", "1__0", "99999999999999999999"};
  // A fraction is accepted as a number but not as text: 3.7 gives 3, "3.5" is an error. The last
  // entry exceeds the int64_t range.
  for (const char* g : tablo) EXPECT_EQ(hata_mesaji([&] { tamsayi(Json(g)); }), std::string("Geçersiz değer: ") + g);
  EXPECT_EQ(hata_mesaji([] { tamsayi(Json::array({1})); }), "Geçersiz değer: [1]");
  EXPECT_EQ(hata_mesaji([] { tamsayi(Json(NAN)); }), "Geçersiz değer: nan");
  // Casting a double outside the int64_t range is undefined in C++, so such a value has to be
  // refused before the cast, as does NaN.
  EXPECT_EQ(hata_mesaji([] { tamsayi(Json(1e300)); }), "Geçersiz değer: 1e+300");
}

TEST(TarihAl, Tablo) {
  struct {
    Json v;
    std::optional<std::string> beklenen;
  } tablo[] = {
      {nullptr, std::nullopt},
      {"", std::nullopt},
      {0, std::nullopt},
      {"15.01.2024", "2024-01-15"},
      {"15.01.2024 10:30", "2024-01-15"},
      {"2024-01-15T10:30:00", "2024-01-15"},
      {"20240115", "2024-01-15"},
      {"2024-W03-1", "2024-01-15"},
      {"2024W031", "2024-01-15"},
      {"2024-W03", "2024-01-15"},
      {"2024W03", "2024-01-15"},
      {"  2024-01-15  ", "2024-01-15"},
      {"29.02.2024", "2024-02-29"},
      {"2020-W53-7", "2021-01-03"},
      {"2019-W01-1", "2018-12-31"},
      {"0001-01-01", "0001-01-01"},
      {20240115, "2024-01-15"},
  };
  // Week dates follow ISO 8601, where the week's year can differ from the calendar year: Monday of
  // 2019-W01 is 2018-12-31, and Sunday of 2020-W53 is 2021-01-03. A week without a day means its
  // Monday. The number 20240115 is read like its digits.
  for (const auto& t : tablo) EXPECT_EQ(tarih_al(t.v), t.beklenen) << t.v.dump();
}

TEST(TarihAl, Reddedilenler) {
  const char* tablo[] = {"5.1.2024",  "15/01/2024", "31.02.2024", "2024-02-30", "2024-1-5",   " ",
                         "29.02.2023", "2024-13-01", "0000-01-01", "2024-W54",   "2021-W53-1", "2024-W01-8",
                         "2024011",   "abc"};
  // The form alone isn't enough; the day must exist. 2023 has no 29 February, 2021 has no week 53,
  // and year 0000 is refused while 0001 is accepted. Day and month need two digits.
  for (const char* g : tablo) EXPECT_EQ(hata_mesaji([&] { tarih_al(Json(g)); }), std::string("Geçersiz tarih: ") + g);
  // The message shows the input as received, before trimming and cutting.
  EXPECT_EQ(hata_mesaji([] { tarih_al(Json("  31.02.2024 10:00 ")); }), "Geçersiz tarih:   31.02.2024 10:00 ");
}

TEST(Trlow, Tablo) {
  struct {
    Json s;
    const char* beklenen;
  } tablo[] = {
      {nullptr, ""},
      {12, "12"},
      {2.5, "2.5"},
      {"İSTANBUL", "istanbul"},
      {"IŞIK", "ışık"},
      {"Iİ", "ıi"},
      {"ÇĞÖŞÜ", "çğöşü"},
      {"I\xcc\x87", "ı\xcc\x87"},  // I + combining dot: the Turkish rule, not ICU's tr locale
      {"\xce\x9f\xce\x94\xce\x9f\xce\xa3", "\xce\xbf\xce\xb4\xce\xbf\xcf\x82"},  // final sigma, default mapping
      {"Ağaç", "ağaç"},
      {"IİŞĞÜÖÇ", "ıişğüöç"},
      {"KIRMIZI ŞAPKA İÇİN", "kırmızı şapka için"},
      {"ÂÎÛ Ä Ë É Ñ ß Ø", "âîû ä ë é ñ ß ø"},
      {"ΑΣΑ", "ασα"},                      // sigma inside a word
      {"Σ", "σ"},                          // no letter before it
      {"ΟΔΟΣ ΤΑΣ. ΟΣ", "οδος τας. ος"},  // each word's end
      {"AΣ", "aς"},                        // a Latin letter before it counts too
      {"ΑΣ\xcc\x81", "ας\xcc\x81"},      // a combining mark after it does not
      {"ΑΣ\xcc\x81Α", "ασ\xcc\x81α"},
      {"ЖЁЛТЫЙ", "жёлтый"},
      {"Ａ１", "ａ１"},                    // full-width forms
      {"𐐀", "𐐨"},                          // beyond the BMP (Deseret)
  };
  for (const auto& t : tablo) EXPECT_EQ(trlow(t.s), t.beklenen) << t.s.dump();
  // Ill-formed UTF-8 passes through, the text around it is still mapped.
  EXPECT_EQ(trlow(std::string_view("\xff" "AB")), "\xff" "ab");
  // The stray \xc3 stands right before the valid bytes of Ö and must not swallow them.
  // \xed\xa0\x80 encodes a surrogate, which UTF-8 doesn't allow, so it stays as it is.
  EXPECT_EQ(trlow(std::string_view("Ç\xc3" "Ö\xed\xa0\x80" "I")), "ç\xc3" "ö\xed\xa0\x80" "ı");
}

TEST(Metin, KirpUzunlukKes) {
  EXPECT_EQ(kirp("  \t a b \n"), "a b");
  EXPECT_EQ(kirp("\xc2\xa0" "x\xe3\x80\x80"), "x");  // no-break space, ideographic space
  EXPECT_EQ(kirp("\xe2\x80\x8b" "x"), "\xe2\x80\x8b" "x");  // zero-width space is no white space
  EXPECT_EQ(kirp("   "), "");
  // Characters are code points, not bytes: this word has 4 in 7 bytes.
  EXPECT_EQ(karakter_sayisi("ışık"), 4u);
  EXPECT_EQ(karakter_sayisi(""), 0u);
  // The limit uses the same count as karakter_sayisi, so a two-byte letter isn't split.
  EXPECT_EQ(kes("çğıöşü", 3), "çğı");
  EXPECT_EQ(kes("ab", 5), "ab");
}

// Every white-space character of the rule, and neighbours that are none.
TEST(Metin, BoslukTablosu) {
  const char* const bosluklar[] = {
      "\t", "\n", "\v", "\f", "\r", "\x1c", "\x1d", "\x1e", "\x1f", " ",
      "\xc2\x85",                                                   // U+0085
      "\xc2\xa0",                                                   // U+00A0 no-break space
      "\xe1\x9a\x80",                                               // U+1680
      "\xe2\x80\x80", "\xe2\x80\x83", "\xe2\x80\x87", "\xe2\x80\x8a",  // U+2000, 2003, 2007, 200A
      "\xe2\x80\xa8", "\xe2\x80\xa9",                               // U+2028, U+2029
      "\xe2\x80\xaf", "\xe2\x81\x9f",                               // U+202F, U+205F
      "\xe3\x80\x80",                                               // U+3000
  };
  for (const char* b : bosluklar) {
    // The character under test stands at the front, in the middle and twice at the end: both ends
    // must be stripped fully while the middle one stays.
    const std::string s = std::string(b) + "x" + b + "y" + b + b;
    EXPECT_EQ(kirp(s), std::string("x") + b + "y") << s;
    EXPECT_EQ(karakter_sayisi(b), 1u) << b;
  }
  const char* const bosluk_degil[] = {
      "\x1b", "\x7f", "\xc2\x84", "\xc2\x86",  // controls beside them
      "\xe1\xa0\x8e",                         // U+180E Mongolian vowel separator
      "\xe2\x80\x8b", "\xe2\x80\x8c",        // U+200B, U+200C
      "\xe2\x81\xa0",                         // U+2060 word joiner
      "\xef\xbb\xbf",                         // U+FEFF byte-order mark
      "\xe3\x80\x81",                         // U+3001 ideographic comma
  };
  for (const char* b : bosluk_degil) {
    const std::string s = std::string(" ") + b + "x" + b + " ";
    // The outer spaces go, and trimming stops at the tested character on each side.
    EXPECT_EQ(kirp(s), std::string(b) + "x" + b) << s;
  }
}

// Ill-formed UTF-8: each longest well-formed prefix of a broken sequence,
// or else each lone byte, counts as one character and is never white space.
TEST(Metin, BozukUtf8) {
  struct {
    std::string_view s;
    size_t adet;
  } tablo[] = {
      {"\xff", 1},                 {"a\xc3", 2},                {"\xe2\x82", 1},
      {"\xe2\x82x", 2},           {"\xf0\x9f\x98", 1},        {"\xf0\x9f\x98\x80", 1},
      {"\xf0\x80\x80\x80", 4},    {"\xed\xa0\x80", 3},        {"\xf4\x90\x80\x80", 4},
      {"\xc0\xaf", 2},             {"\xe0\x80\xaf", 3},        {"\x80\xbf", 2},
      {"\xf5\x80", 2},             {"\xe2\x80\xe2\x80\x83", 2}, {std::string_view("a\0b", 3), 3},
  };
  // In "\xf0\x80\x80\x80" the second byte can't follow \xf0, so all four bytes count singly,
  // whereas "\xf0\x9f\x98" is a valid start cut short and counts as one. The entry with a zero
  // byte gives its length, since a plain literal would end there.
  for (const auto& t : tablo) EXPECT_EQ(karakter_sayisi(t.s), t.adet) << testing::PrintToString(std::string(t.s));
  // The literal is split because a hex escape would take the following a and b as further digits.
  EXPECT_EQ(kes("\xe2\x82" "ab", 1), "\xe2\x82");
  EXPECT_EQ(kes("\xf0\x9f\x98\x80" "ab", 2), "\xf0\x9f\x98\x80" "a");
  EXPECT_EQ(kes("ş\xff", 1), "ş");
  EXPECT_EQ(kirp(" \xe2\x80 "), "\xe2\x80");
  // The space breaks off the sequence begun by \xc2, so the space and the no-break space after it
  // are both trimmed.
  EXPECT_EQ(kirp("\xc2 \xc2\xa0"), "\xc2");
  EXPECT_EQ(kirp("\xe2\x80\xe2\x80\x83"), "\xe2\x80");  // the well-formed U+2003 after the broken piece goes
}

TEST(SifreHash, BilinenVektorler) {
  // RFC 7914, section 11.
  EXPECT_EQ(pbkdf2_sha256_hex("Password", "NaCl", 80000, 64),
            "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
            "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
  // The last argument is the key length in bytes, so the hex text is twice as long: 32 bytes give
  // 64 digits.
  EXPECT_EQ(pbkdf2_sha256_hex("password", "salt", 4096, 32),
            "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
  EXPECT_EQ(pbkdf2_sha256_hex("", "salt", 1, 32), "f135c27993baf98773c5cdb40a5706ce6a345cde61b000a67858650cd6a324d7");
  // A length below SHA-256's 32 bytes shortens the key; an empty salt is accepted.
  EXPECT_EQ(pbkdf2_sha256_hex("şifre", "", 2, 20), "abf58239be5149b55bbb910d729994639e75082d");
  // The salt is the bytes its hex digits stand for, 200,000 iterations.
  auto [anahtar, tuz] = sifre_hash("şifre123", "000102030405060708090a0b0c0d0e0f");
  // A fixed result: a change to the iteration count or the salt decoding would alter it, and keys
  // made earlier could no longer be reproduced from their tuz.
  EXPECT_EQ(anahtar, "d8d7f2e2c0d571b8ee24d054435483b9fb6f5dc239b6197cf98216fe4752dacd");
  EXPECT_EQ(tuz, "000102030405060708090a0b0c0d0e0f");
}

TEST(SifreHash, YeniTuzVeTekrar) {
  // Without a second argument a new tuz is drawn for each call, so equal passwords give different
  // keys.
  auto [a1, t1] = sifre_hash("gizli");
  auto [a2, t2] = sifre_hash("gizli");
  std::regex hex32("[0-9a-f]{32}"), hex64("[0-9a-f]{64}");
  EXPECT_TRUE(std::regex_match(t1, hex32));
  EXPECT_TRUE(std::regex_match(a1, hex64));
  EXPECT_NE(t1, t2);
  EXPECT_NE(a1, a2);
  // Passing the returned tuz back reproduces the key, which is how a password can be compared with
  // a kept pair.
  EXPECT_EQ(sifre_hash("gizli", t1).first, a1);
  EXPECT_NE(sifre_hash("Gizli", t1).first, a1);
  // The tuz must be whole bytes in hex: "zz" has no hex digits, "abc" has an odd number of them.
  EXPECT_THROW(sifre_hash("x", "zz"), std::invalid_argument);
  EXPECT_THROW(sifre_hash("x", "abc"), std::invalid_argument);
}

TEST(GuvenliRastgele, UzunlukVeFarklilik) {
  std::set<std::string> goruldu;
  for (int i = 0; i < 20; ++i) goruldu.insert(guvenli_rastgele(16));
  // A set drops duplicates, so 20 entries mean that no two draws were equal; with 16 random bytes
  // a chance match is negligible.
  EXPECT_EQ(goruldu.size(), 20u);
  EXPECT_EQ(guvenli_rastgele(32).size(), 32u);
}

TEST(SurumTuple, Tablo) {
  struct {
    Json s;
    std::vector<int64_t> beklenen;
  } tablo[] = {
      {"1.0.0", {1, 0, 0}}, {"sürüm 2.10", {2, 10}}, {"1.2.3.4.5", {1, 2, 3, 4}}, {"1.0-rc2", {1, 0, 2}},
      {"007", {7}},         {"beta", {0}},           {"", {0}},                   {nullptr, {0}},
  };
  // Each run of digits becomes one number, up to four of them, and other characters merely
  // separate: "1.0-rc2" gives {1, 0, 2}. Text without digits gives {0}, so the result isn't empty.
  for (const auto& t : tablo) EXPECT_EQ(surum_tuple(t.s), t.beklenen) << t.s.dump();
  // Vectors compare element by element, and a shorter one that is a prefix is the lesser: {1, 0}
  // comes before {1, 0, 0}, so the two spellings aren't equal.
  EXPECT_LT(surum_tuple("1.0"), surum_tuple("1.0.0"));
  EXPECT_GT(surum_tuple("1.0.1"), surum_tuple("1.0.0"));
  // Compared as numbers, 10 is above 9; as text "1.10" would sort before "1.9".
  EXPECT_GT(surum_tuple("1.10"), surum_tuple("1.9"));
}

// Gives each reader test a fresh database with two rows. k must be declared before con: members
// are built in order and destroyed in reverse, so the folder object exists before the file is
// opened and outlives the connection.
class Okuyucular : public ::testing::Test {
 protected:
  GeciciKlasor k;
  Baglanti con = Baglanti::ac(k.dosya("t.db"), 1000);
  void SetUp() override {
    // The columns have no declared type, so the integer 1, the real 0.0 and NULL each keep their
    // kind, which the tests below rely on.
    con.betik("CREATE TABLE t(a, b, c); INSERT INTO t VALUES(1, 'x', 0.0); INSERT INTO t VALUES(NULL, 'y', 20.0);");
  }
};

TEST_F(Okuyucular, Tek) {
  // No matching row gives 0, the same as a NULL in the next check, so a caller can't tell them
  // apart.
  EXPECT_EQ(tek(con, "SELECT a FROM t WHERE b='zz'"), Json(0));
  EXPECT_EQ(tek(con, "SELECT a FROM t WHERE b='y'"), Json(0));  // NULL
  EXPECT_EQ(tek(con, "SELECT b FROM t WHERE a=?", Json::array({1})), Json("x"));
  Json sifir = tek(con, "SELECT c FROM t WHERE b='x'");
  // Checked by type, because a JSON integer 0 and 0.0 compare equal.
  EXPECT_TRUE(sifir.is_number_float());  // a stored 0.0 stays 0.0
  EXPECT_TRUE(tek(con, "SELECT c FROM t WHERE b='y'").is_number_float());
  EXPECT_EQ(tek(con, "SELECT COUNT(*) FROM t"), Json(2));
  // A faulty query throws instead of falling back to 0.
  EXPECT_THROW(tek(con, "SELECT yok FROM t"), VeritabaniHatasi);
}

TEST_F(Okuyucular, Satirlar) {
  Sorgu bos = con.calistir("SELECT * FROM t WHERE 0");
  EXPECT_EQ(satirlar(bos), Json::array());
  Sorgu q = con.calistir("SELECT c, b, a, b AS a FROM t ORDER BY b");
  Json r = satirlar(q);
  // ASSERT stops the test here, since the lines below index both rows.
  ASSERT_EQ(r.size(), 2u);
  // Comparing the dumped text also fixes the column order and the ".0", which comparing values
  // could miss.
  EXPECT_EQ(r[0].dump(), R"({"c":0.0,"b":"x","a":1})");  // repeated name keeps the first column
  // NULL stays null in a row, whereas tek turns it into 0.
  EXPECT_EQ(r[1].dump(), R"({"c":20.0,"b":"y","a":null})");
}

TEST(Yardimcilar, IsParcaciklarindanAyniAnda) {
  std::vector<std::thread> is;
  // Sized before the threads start, so the vector doesn't move while they write. Each thread has
  // its own element, and i is captured by value because the loop goes on changing it.
  std::vector<std::string> sonuc(4);
  for (int i = 0; i < 4; ++i)
    is.emplace_back([&, i] {
      for (int j = 0; j < 200; ++j) sonuc[static_cast<size_t>(i)] = trlow(std::string_view("IŞIK İZMİR"));
    });
  // Joining before the results are read makes the threads' writes visible here without a lock.
  for (auto& t : is) t.join();
  for (const auto& s : sonuc) EXPECT_EQ(s, "ışık izmir");
}

}  // namespace
