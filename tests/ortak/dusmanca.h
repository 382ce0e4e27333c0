#pragma once
// The hostile values of the body tests: raw JSON texts put in place of one
// member of a valid body (wrong types, huge numbers, "NaN", very long
// texts, invalid UTF-8, deep nesting, the empty forms), and the builder of
// such a body.
#include <string>
#include <utility>
#include <vector>

#include "istek/json_yaz.h"
#include "storage/json.h"

// Raw JSON texts put in place of one member.
inline std::vector<std::pair<std::string, std::string>> dusmanca_degerler() {
  std::string uzun = "\"";
  for (int i = 0; i < 100000; ++i) uzun += "ş";
  uzun += "\"";
  return {
      {"dizi", "[1, \"2\", null]"},
      {"bos dizi", "[]"},
      {"nesne", "{\"a\": {\"b\": 1}}"},
      {"bos nesne", "{}"},
      {"çok büyük sayı", "1e308"},
      {"çok küçük sayı", "-1.7976931348623157e308"},
      {"64 biti aşan tamsayı", "123456789012345678901234567890"},
      {"işaretsiz 64 bit", "18446744073709551615"},
      {"int64 altı", "-9223372036854775809"},
      {"sonsuzluğa taşan", "1e999"},
      {"metin NaN", "\"NaN\""},
      {"metin nan", "\"nan\""},
      {"metin Infinity", "\"Infinity\""},
      {"metin -inf", "\"-inf\""},
      {"metin 1e999", "\"1e999\""},
      {"metin çok basamaklı", "\"" + std::string(5000, '9') + "\""},
      {"çok uzun metin", uzun},
      {"geçersiz UTF-8", "\"a\xff\xfe b\""},
      {"eksik UTF-8", "\"\xc3\""},
      {"yalnız vekil", "\"\\ud800\""},
      {"NUL karakteri", "\"a\\u0000b\""},
      {"derin iç içe (kabul sınırında)", std::string(900, '[') + std::string(900, ']')},
      {"derin iç içe (sınır ötesi)", std::string(5000, '[') + std::string(5000, ']')},
      {"doğru", "true"},
      {"yanlış", "false"},
      {"null", "null"},
      {"boş metin", "\"\""},
      {"boşluklar", "\"   \""},
      {"eksi", "-1"},
      {"sıfır", "0"},
      {"kesirli", "2.5"},
  };
}

// `govde` with the member at `yol` (a key, or "satirlar/0/<key>") replaced
// by the raw JSON text `ham`.
inline std::string govde_yap(Json govde, const std::string& yol, const std::string& ham) {
  const std::string YER = "@@DUSMANCA@@";
  if (yol.rfind("satirlar/0/", 0) == 0)
    govde["satirlar"][0][yol.substr(11)] = YER;
  else
    govde[yol] = YER;
  std::string m = json_metni(govde);
  const size_t p = m.find("\"" + YER + "\"");
  return m.replace(p, YER.size() + 2, ham);
}

