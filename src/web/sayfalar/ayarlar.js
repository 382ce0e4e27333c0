/* Polvarine — Ayarlar sayfası: firmalar, kullanıcılar, masaüstü penceresi ve görünüm
 * (yedek ve masaüstü sekmeleri yedek.js'te). */

/* ---------- Ayarlar ---------- */

// Bir resim dosyasını tarayıcıda küçültür ve en çok sinir karakterlik bir
// data adresi olarak verir (firma logosu için). Önce PNG (saydamlık korunur),
// sığmazsa WebP/JPEG ve daha küçük boyut denenir.
async function resimKucult(dosya, o) {
  o = o || {};
  var sinir = o.sinir || 700000, enGen = o.genislik || 800, enYuk = o.yukseklik || 400;
  if (!dosya || !/^image\//.test(dosya.type || '')) throw new Error('Lütfen bir resim dosyası seçin (PNG, JPEG, WebP, SVG)');
  var url = URL.createObjectURL(dosya);
  try {
    var img = await new Promise(function (coz, red) {
      var i = new Image();
      i.onload = function () { coz(i); };
      i.onerror = function () { red(new Error('Resim okunamadı')); };
      i.src = url;
    });
    var w = img.naturalWidth || enGen, h = img.naturalHeight || enYuk;
    var olcek = Math.min(1, enGen / w, enYuk / h);
    for (var deneme = 0; deneme < 8; deneme++) {
      var c = document.createElement('canvas');
      c.width = Math.max(1, Math.round(w * olcek));
      c.height = Math.max(1, Math.round(h * olcek));
      c.getContext('2d').drawImage(img, 0, 0, c.width, c.height);
      var adaylar = [c.toDataURL('image/png'), c.toDataURL('image/webp', 0.9), c.toDataURL('image/jpeg', 0.85)];
      for (var i = 0; i < adaylar.length; i++) {
        if (adaylar[i].indexOf('data:image/') === 0 && adaylar[i].length <= sinir) return adaylar[i];
      }
      olcek *= 0.7;
    }
    throw new Error('Resim küçültülemedi; daha küçük bir dosya deneyin');
  } finally {
    URL.revokeObjectURL(url);
  }
}

var _AYAR_SEKMELER = [
  { ad: 'firmalar', baslik: '🏢 Firmalar', ciz: _ayarFirmalar },
  { ad: 'kullanicilar', baslik: '👤 Kullanıcılar', ciz: _ayarKullanicilar, yonetici: true },
  { ad: 'yedek', baslik: '💾 Yedekler', ciz: yedekSekmesi, yonetici: true },
  { ad: 'pencere', baslik: '💻 Masaüstü', ciz: masaustuSekmesi, yonetici: true },
  { ad: 'gorunum', baslik: '🎨 Görünüm', ciz: _ayarGorunum }
];

// Ayarlar sayfası: firmalar, kullanıcılar, yedekler, masaüstü, görünüm.
async function sayfaAyarlar(kap, p) {
  var sekmeler = _AYAR_SEKMELER.filter(function (s) { return !s.yonetici || yonetici(); });
  var sekme = sekmeler.filter(function (s) { return s.ad === p.sekme; })[0] || sekmeler[0];
  kap.innerHTML = '<div class="sekme">' + sekmeler.map(function (s) {
    return '<a href="#/ayarlar/' + esc(s.ad) + '" class="' + (s === sekme ? 'aktif' : '') + '">' + esc(s.baslik) + '</a>';
  }).join('') + '</div><div class="ayar-icerik"></div>';
  await sekme.ciz($('.ayar-icerik', kap), p);
}

var FIRMA_FORM = [
  { tur: 'baslik', etiket: 'Genel' },
  { ad: 'unvan', etiket: 'Firma ünvanı', zorunlu: true, genis: true },
  { ad: 'yetkili', etiket: 'Yetkili kişi' },
  { ad: 'tel', etiket: 'Telefon', tur: 'tel' },
  { ad: 'eposta', etiket: 'E-posta', tur: 'eposta' },
  { ad: 'web', etiket: 'Web adresi' },
  { ad: 'adres', etiket: 'Adres', genis: true },
  { ad: 'il', etiket: 'İl' },
  { ad: 'ilce', etiket: 'İlçe' },
  { tur: 'baslik', etiket: 'Vergi ve banka' },
  { ad: 'vergi_dairesi', etiket: 'Vergi dairesi' },
  { ad: 'vergi_no', etiket: 'Vergi no / TC kimlik no' },
  { ad: 'mersis_no', etiket: 'MERSİS no' },
  { ad: 'iban', etiket: 'IBAN' },
  { ad: 'varsayilan_kdv', etiket: 'Varsayılan KDV oranı (%)', tur: 'secim', secenekler: KDV_ORAN.map(function (k) { return [k, '%' + k]; }) },
  { ad: 'aktif', etiket: 'Durum', tur: 'onay', kutuEtiket: 'Firma kullanımda' },
  { ad: 'fatura_notu', etiket: 'Fatura notu', tur: 'uzun', genis: true, ipucu: 'Yazdırılan faturaların altında görünür' }
];

function _logoAlani(logo) {
  return '<div class="alan genis"><label>Logo</label><div class="logo-kutu">' +
    (logo ? '<img class="logo-onizleme" alt="Logo" src="' + esc(logo) + '">' : '<div class="logo-yok">Logo yok</div>') +
    '<div class="firma-satir"><label class="btn kucuk"><input type="file" accept="image/*" class="logo-dosya" hidden>📁 Resim seç</label>' +
    '<button type="button" class="btn kucuk logo-sil"' + (logo ? '' : ' hidden') + '>Logoyu kaldır</button></div></div>' +
    '<small class="ipucu-metin">Resim tarayıcıda küçültülür (en fazla ~500 KB).</small></div>';
}

// Firma formu: yeni (f yok) ya da düzenleme (f: firmanın tam satırı).
function _firmaFormu(f, yenile) {
  var yeni = !f || !f.id;
  var logo = yeni ? null : (f.logo || null), logoDegisti = false;
  var deger = Object.assign({ varsayilan_kdv: 20, aktif: 1 }, f || {});
  if (deger.varsayilan_kdv !== null && KDV_ORAN.indexOf(Number(deger.varsayilan_kdv)) < 0) {
    FIRMA_FORM.filter(function (a) { return a.ad === 'varsayilan_kdv'; })[0].secenekler = KDV_ORAN.concat([Number(deger.varsayilan_kdv)]).sort(function (a, b) { return a - b; }).map(function (k) { return [k, '%' + k]; });
  }
  return formModal({
    baslik: yeni ? 'Yeni Firma' : 'Firmayı Düzenle: ' + f.unvan, boyut: 'genis', alanlar: FIRMA_FORM, deger: deger,
    alt: '<div class="form" style="margin-top:12px">' + _logoAlani(logo) + '</div>',
    acilinca: function (m) {
      var kutu = $('.logo-kutu', m.govde);
      function ciz() {
        var eski = kutu.firstChild;
        var yeniEl;
        if (logo) { yeniEl = document.createElement('img'); yeniEl.className = 'logo-onizleme'; yeniEl.alt = 'Logo'; yeniEl.src = logo; }
        else { yeniEl = document.createElement('div'); yeniEl.className = 'logo-yok'; yeniEl.textContent = 'Logo yok'; }
        kutu.replaceChild(yeniEl, eski);
        $('.logo-sil', m.govde).hidden = !logo;
      }
      $('.logo-dosya', m.govde).addEventListener('change', async function () {
        var d = this.files && this.files[0];
        if (!d) return;
        try { logo = await resimKucult(d); logoDegisti = true; ciz(); } catch (e) { bildir(e.message, 'hata'); }
        this.value = '';
      });
      $('.logo-sil', m.govde).onclick = function () { logo = null; logoDegisti = true; ciz(); };
    },
    kaydet: async function (v) {
      v.varsayilan_kdv = Number(v.varsayilan_kdv);
      if (yeni || logoDegisti) v.logo = logo;
      if (yeni) {
        var r = await apiPost('/firmalar', v);
        bildir(v.unvan + ' eklendi');
        if (yenile) yenile();
        return r;
      }
      var satir = await apiPut('/firmalar/' + f.id, v);
      if (S.firma && S.firma.id === f.id) { S.firma = satir; arayuzGuncelle(); }
      bildir(v.unvan + ' kaydedildi');
      if (yenile) yenile();
      return satir;
    }
  });
}

async function _ayarFirmalar(kap) {
  kap.innerHTML = '<div class="kart"><div class="kart-bas"><h3>Firmalar</h3>' +
    (yonetici() ? '<button type="button" class="btn ana-btn kucuk" id="firmaYeni">＋ Yeni Firma</button>' : '') +
    '</div><div class="kart-govde sifir" id="firmaTablo"></div></div>' +
    '<div class="bilgi">Firmalar silinmez; kullanılmayan bir firmayı düzenleyip “Firma kullanımda” işaretini kaldırın. Pasif firmalar girişte ve firma seçiminde görünmez.</div>';
  async function yukle() {
    var l = await apiGet('/firmalar');
    tablo($('#firmaTablo', kap), {
      satirlar: l,
      kolonlar: [
        { ad: 'unvan', baslik: 'Ünvan', html: function (r) { return '<b>' + esc(r.unvan) + '</b>' + (S.firma && S.firma.id === r.id ? ' <span class="rozet turuncu">Seçili</span>' : ''); } },
        { ad: 'vergi_no', baslik: 'Vergi no' },
        { ad: 'il', baslik: 'İl' },
        { ad: 'aktif', baslik: 'Durum', html: function (r) { return Number(r.aktif) ? '<span class="rozet yesil">Kullanımda</span>' : '<span class="rozet">Pasif</span>'; } },
        { ad: 'id', baslik: '', sirala: false, sinif: 'sag', html: function (r) {
          return (Number(r.aktif) && !(S.firma && S.firma.id === r.id) ? '<button type="button" class="btn mini" data-sec="' + esc(r.id) + '">Seç</button>' : '') +
            (yonetici() ? '<button type="button" class="btn mini" data-duzenle="' + esc(r.id) + '">Düzenle</button>' : '');
        } }
      ],
      satirSinif: function (r) { return Number(r.aktif) ? '' : 'pasif'; },
      tik: yonetici() ? function (r) { duzenle(r.id); } : null,
      bos: yonetici() ? { metin: 'Henüz firma yok', dugme: '＋ İlk firmanızı ekleyin', tik: function () { _firmaFormu(null, yukle); } } : 'Henüz firma yok'
    });
    $$('[data-sec]', kap).forEach(function (b) { b.onclick = function () { dene(function () { return firmaDegistir(Number(b.dataset.sec)); }); }; });
    $$('[data-duzenle]', kap).forEach(function (b) { b.onclick = function () { duzenle(Number(b.dataset.duzenle)); }; });
  }
  async function duzenle(id) {
    // Boş bir güncelleme hiçbir şeyi değiştirmez ve firmanın tam satırını verir.
    var f = await dene(function () { return apiPut('/firmalar/' + id, {}); });
    if (f) _firmaFormu(f, yukle);
  }
  var y = $('#firmaYeni', kap);
  if (y) y.onclick = function () { _firmaFormu(null, yukle); };
  await yukle();
}

function _kullaniciAlanlar(yeni, kendisi) {
  return [
    { ad: 'ad', etiket: 'Ad soyad', zorunlu: true, genis: true },
    { ad: 'kullanici_adi', etiket: 'Kullanıcı adı', zorunlu: true, otomatik: 'off' },
    { ad: 'rol', etiket: 'Rol', tur: 'secim', secenekler: Object.keys(ROL_AD).map(function (k) { return [k, ROL_AD[k]]; }) },
    { ad: 'sifre', etiket: yeni ? 'Şifre' : 'Yeni şifre', tur: 'sifre', zorunlu: yeni, otomatik: 'new-password', ipucu: yeni ? 'En az 4 karakter' : 'Boş bırakırsanız şifre değişmez' },
    { ad: 'aktif', etiket: 'Durum', tur: 'onay', kutuEtiket: 'Kullanıcı etkin (giriş yapabilir)' }
  ].filter(function (a) { return !(kendisi && a.ad === 'aktif'); });
}

function _kullaniciFormu(k, yenile) {
  var yeni = !k;
  var kendisi = !yeni && S.kul && S.kul.id === k.id;
  var alanlar = _kullaniciAlanlar(yeni, kendisi);
  return formModal({
    baslik: yeni ? 'Yeni Kullanıcı' : 'Kullanıcıyı Düzenle: ' + k.ad, alanlar: alanlar,
    deger: Object.assign({ rol: 'kullanici', aktif: 1 }, k || {}),
    ust: '<div class="bilgi"><b>Yönetici</b> her şeye erişir. <b>Kullanıcı</b> kayıtları tutar ama kullanıcıları ve firmaları yönetemez. <b>Satış / Kasiyer</b> yalnızca satış, tahsilat ve kendi gün sonunu görür.</div>',
    acilinca: function (m) { if (kendisi) { var r = $('[data-alan="rol"]', m.govde); r.disabled = true; r.title = 'Kendi yönetici yetkinizi kaldıramazsınız'; } },
    kaydet: async function (v) {
      if (kendisi) { v.rol = 'yonetici'; v.aktif = 1; }
      if (!v.sifre) delete v.sifre;
      var r = yeni ? await apiPost('/kullanicilar', v) : await apiPut('/kullanicilar/' + k.id, v);
      if (kendisi) { S.kul.ad = v.ad; S.kul.kullanici_adi = v.kullanici_adi; arayuzGuncelle(); }
      bildir(v.ad + (yeni ? ' eklendi' : ' kaydedildi'));
      if (yenile) yenile();
      return r;
    }
  });
}

function _tarihSaatTR(s) {
  if (!s) return '';
  var m = /^(\d{4}-\d{2}-\d{2})[T ](\d{2}:\d{2})/.exec(String(s));
  return m ? tarihTR(m[1]) + ' ' + m[2] : tarihTR(s);
}

async function _ayarKullanicilar(kap) {
  kap.innerHTML = '<div class="kart"><div class="kart-bas"><h3>Kullanıcılar</h3>' +
    '<button type="button" class="btn ana-btn kucuk" id="kulYeni">＋ Yeni Kullanıcı</button></div>' +
    '<div class="kart-govde sifir" id="kulTablo"></div></div>' +
    '<div class="bilgi">Kullanıcılar silinmez; işten ayrılan birini pasif yapın. Pasif kullanıcının açık oturumları hemen kapanır.</div>';
  var liste_ = [];
  async function yukle() {
    liste_ = await apiGet('/kullanicilar');
    tablo($('#kulTablo', kap), {
      satirlar: liste_,
      kolonlar: [
        { ad: 'ad', baslik: 'Ad soyad', html: function (r) { return '<b>' + esc(r.ad) + '</b>' + (S.kul && S.kul.id === r.id ? ' <span class="rozet turuncu">Siz</span>' : ''); } },
        { ad: 'kullanici_adi', baslik: 'Kullanıcı adı', html: function (r) { return '<span class="mono">' + esc(r.kullanici_adi) + '</span>'; } },
        { ad: 'rol', baslik: 'Rol', html: function (r) { return '<span class="rozet ' + (r.rol === 'yonetici' ? 'mavi' : r.rol === 'kasiyer' ? 'turuncu' : '') + '">' + esc(ROL_AD[r.rol] || r.rol) + '</span>'; } },
        { ad: 'aktif', baslik: 'Durum', html: function (r) { return Number(r.aktif) ? '<span class="rozet yesil">Etkin</span>' : '<span class="rozet">Pasif</span>'; } },
        { ad: 'son_giris', baslik: 'Son giriş', html: function (r) { return r.son_giris ? '<span class="nowrap">' + esc(_tarihSaatTR(r.son_giris)) + '</span>' : '<span class="soluk">Hiç</span>'; } },
        { ad: 'id', baslik: '', sirala: false, sinif: 'sag', html: function (r) {
          var kendisi = S.kul && S.kul.id === r.id;
          return '<button type="button" class="btn mini" data-duzenle="' + esc(r.id) + '">Düzenle</button>' +
            (kendisi ? '' : '<button type="button" class="btn mini" data-durum="' + esc(r.id) + '">' + (Number(r.aktif) ? 'Pasif yap' : 'Etkinleştir') + '</button>');
        } }
      ],
      satirSinif: function (r) { return Number(r.aktif) ? '' : 'pasif'; },
      tik: function (r) { _kullaniciFormu(r, yukle); }
    });
    $$('[data-duzenle]', kap).forEach(function (b) {
      b.onclick = function () { _kullaniciFormu(bul(b.dataset.duzenle), yukle); };
    });
    $$('[data-durum]', kap).forEach(function (b) {
      b.onclick = async function () {
        var k = bul(b.dataset.durum), pasif = Number(k.aktif) === 1;
        if (pasif && !(await onayla(k.ad + ' (' + k.kullanici_adi + ') pasif yapılsın mı? Açık oturumları kapanır ve giriş yapamaz.', { evet: 'Pasif yap' }))) return;
        var ok = await dene(function () {
          return apiPut('/kullanicilar/' + k.id, { ad: k.ad, kullanici_adi: k.kullanici_adi, rol: k.rol, aktif: pasif ? 0 : 1 });
        });
        if (ok) { bildir(k.ad + (pasif ? ' pasif yapıldı' : ' etkinleştirildi')); yukle(); }
      };
    });
  }
  function bul(id) { return liste_.filter(function (k) { return String(k.id) === String(id); })[0]; }
  $('#kulYeni', kap).onclick = function () { _kullaniciFormu(null, yukle); };
  await yukle();
}

function _ayarGorunum(kap) {
  var secili = lsAl('pv_tema', '') || 'sistem';
  kap.innerHTML = '<div class="kart"><div class="kart-bas"><h3>Görünüm</h3></div><div class="kart-govde">' +
    '<div class="ayar-satir"><div class="ayar-metin"><b>Tema</b><small>Bu bilgisayar için saklanır.</small></div><div class="secenekler">' +
    [['acik', '☀ Açık'], ['koyu', '🌙 Koyu'], ['sistem', '💻 Sistem']].map(function (t) {
      return '<label class="secenek"><input type="radio" name="tema" value="' + t[0] + '"' + (secili === t[0] ? ' checked' : '') + '> ' + esc(t[1]) + '</label>';
    }).join('') + '</div></div>' +
    '<div class="ayar-satir"><div class="ayar-metin"><b>Şifre</b><small>' + esc(S.kul ? S.kul.ad + ' (' + S.kul.kullanici_adi + ')' : '') + '</small></div>' +
    '<button type="button" class="btn" id="ayarSifre">🔑 Şifre Değiştir</button></div></div></div>';
  $$('input[name=tema]', kap).forEach(function (r) {
    r.onchange = function () { lsYaz('pv_tema', r.value === 'sistem' ? null : r.value); temaUygula(r.value === 'sistem' ? undefined : r.value); };
  });
  $('#ayarSifre', kap).onclick = sifreDegistir;
}

sayfaKaydet('ayarlar', sayfaAyarlar);
