// The request context's helpers: whole numbers written in a path.
#include <gtest/gtest.h>

#include <cstdint>

#include "istek/baglam.h"

TEST(Istek, YolSayisi) {
  EXPECT_EQ(yol_sayisi("12"), 12);
  EXPECT_EQ(yol_sayisi("9223372036854775807"), INT64_MAX);
  EXPECT_FALSE(yol_sayisi("9223372036854775808"));
  EXPECT_FALSE(yol_sayisi("123456789012345678901234"));
  EXPECT_FALSE(yol_sayisi(""));
  EXPECT_FALSE(yol_sayisi("12a"));
}
