// The tray's texts and menu, the same on every system.
#include <gtest/gtest.h>

#include "desktop/masaustu.h"

namespace {

const std::string URL = "http://127.0.0.1:8766/";
const std::vector<std::string> IKI_AG = {"http://10.0.0.5:8766/", "http://192.168.1.5:8766/"};

}  // namespace

TEST(TepsiMetin, IpucuMenuVeSorular) {
  struct Durum {
    std::vector<std::string> ag;
    std::string ipucu;
    std::vector<MenuOgesi> menu;
    std::string soru_sonu;
  };
  const std::vector<MenuOgesi> dort = {{Tepsi::PANEL, "Paneli aç"},
                                       {Tepsi::SOHBET, "Sohbet (bilgisayarlar arası ileti)"},
                                       {Tepsi::KLASOR, "Veri ve yedek klasörü"},
                                       {0, ""},
                                       {Tepsi::KAPAT, "Programı kapat"}};
  std::vector<MenuOgesi> bes = dort;
  bes.insert(bes.begin() + 2, {Tepsi::AG, "Ağ adresi (diğer cihazlar için)"});
  const std::vector<Durum> durumlar = {
      {{}, "Polvarine 1.0.0 çalışıyor", dort,
       "Kapatınca panel çalışmaz. Yeniden açmak için masaüstündeki Polvarine simgesine tıklayın."},
      {IKI_AG, "Polvarine 1.0.0 çalışıyor (ağ modu)", bes,
       "Kapatınca panel çalışmaz ve ağdaki diğer cihazların bağlantısı kesilir. Yeniden açmak için "
       "masaüstündeki Polvarine simgesine tıklayın."},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ag.size());
    Tepsi t(URL, d.ag, "/ev/veri", false);
    EXPECT_EQ(t.ipucu(), d.ipucu);
    EXPECT_EQ(t.menu(), d.menu);
    EXPECT_EQ(t.kapatma_sorusu(), "Polvarine kapatılsın mı?\n\n" + d.soru_sonu);
  }
  Tepsi t(URL, IKI_AG, "/ev/veri", false);
  EXPECT_EQ(t.ag_metni(),
            "Diğer bilgisayar, tablet ve telefonların tarayıcısına şu adresi yazın:\n\n"
            "http://10.0.0.5:8766/\nhttp://192.168.1.5:8766/\n\n"
            "(Bu pencere açıkken Ctrl+C ile metni kopyalayabilirsiniz.)");
}
