/* Polvarine — uygulamanın sayfaları.
 * Her sayfa işlevi sayfaX(kap, p) biçimindedir: kap içerik alanı (#icerik,
 * boşaltılmış), p yol parametreleri ve p.q adresin sorgu değerleridir.
 */
'use strict';

/* ---------- Roller ---------- */

var ROL_AD = { yonetici: 'Yönetici', kullanici: 'Kullanıcı', kasiyer: 'Satış / Kasiyer' };
// Oturumdaki kullanıcı yönetici mi?
function yonetici() { return !!(S.kul && S.kul.rol === 'yonetici'); }
// Oturumdaki kullanıcı kasiyer mi?
function kasiyer() { return !!(S.kul && S.kul.rol === 'kasiyer'); }
// Bu belge yönü oturumdaki kullanıcıya açık mı? (kasiyer yalnızca satış ve satış iadesi)
function yonIzinli(yon) { return !kasiyer() || yon === 'satis' || yon === 'satis_iade'; }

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

async function _ayarPencere(kap) {
  kap.innerHTML = '<div class="kart"><div class="kart-bas"><h3>Uygulama penceresi</h3></div><div class="kart-govde" id="pencereGovde"><div class="soluk">Yükleniyor…</div></div></div>';
  var g = $('#pencereGovde', kap), d;
  try { d = await apiGet('/pencere'); } catch (e) {
    if (e.kod === 401) throw e;
    g.innerHTML = '<div class="uyari"></div>';
    $('.uyari', g).textContent = 'Bu ayar okunamadı: ' + e.message;
    return;
  }
  g.innerHTML = '<div class="ayar-satir"><div class="ayar-metin"><b>Programı kendi penceresinde aç</b>' +
    '<small>Açıkken panel, adres çubuğu olmayan ayrı bir uygulama penceresinde (Edge ya da Chrome) açılır; kapalıyken varsayılan tarayıcıda yeni bir sekme olarak açılır. Değişiklik, panel bir sonraki açılışında geçerli olur.</small></div>' +
    '<label class="anahtar" title="Uygulama penceresi"><input type="checkbox" id="pencereAcik"' + (d && d.acik ? ' checked' : '') + '><span></span></label></div>' +
    (d && !d.etkin ? '<div class="uyari">Bu bilgisayarda uygulama penceresi için uygun bir tarayıcı bulunamadı; panel varsayılan tarayıcıda açılır.</div>' : '');
  var k = $('#pencereAcik', g);
  k.onchange = async function () {
    k.disabled = true;
    var r = await dene(function () { return apiPost('/pencere', { acik: k.checked }); });
    k.disabled = false;
    if (r) { k.checked = !!r.acik; bildir(r.acik ? 'Program kendi penceresinde açılacak' : 'Program tarayıcıda açılacak'); }
    else k.checked = !k.checked;
  };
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

/* ---------- Kartlar ve belgeler ---------- */

// On iki belge türünün etiketleri, sunucudaki adlarıyla.
var _BELGE_ETIKET = {
  fatura: { satis: 'Satış Faturası', alis: 'Alış Faturası', satis_iade: 'Satış İade Faturası', alis_iade: 'Alış İade Faturası' },
  irsaliye: { satis: 'Sevk İrsaliyesi', alis: 'Alış İrsaliyesi', satis_iade: 'Satış İade İrsaliyesi', alis_iade: 'Alış İade İrsaliyesi' },
  siparis: { satis: 'Satış Siparişi', alis: 'Alış Siparişi' },
  teklif: { satis: 'Satış Teklifi', alis: 'Alış Teklifi' }
};
// Her belge türünün izin verdiği yönler, menü sırasıyla.
var _BELGE_YONLER = {
  fatura: ['satis', 'alis', 'satis_iade', 'alis_iade'],
  irsaliye: ['satis', 'alis', 'satis_iade', 'alis_iade'],
  siparis: ['satis', 'alis'],
  teklif: ['satis', 'alis']
};

// Belge türü ve yönünün etiketi ("Satış Faturası").
function turAd(tur, yon) {
  var t = _BELGE_ETIKET[tur];
  if (t && t[yon]) return t[yon];
  return [YON_AD[yon], BELGE_TEKIL[tur]].filter(Boolean).join(' ') || 'Belge';
}

// Üst çubuktaki sayfa başlığını yazar; pencere başlığı ürün adıyla biter.
function baslik(metin) {
  var h = $('#baslik');
  if (h) h.textContent = metin;
  document.title = metin ? metin + ' — Polvarine' : 'Polvarine';
}

// Gösterge kutusu: ad, değer (güvenli HTML), isteğe bağlı not ve renk.
function kpi(ad, degerHtml, alt, renk) {
  return '<div' + (renk ? ' style="--renk:' + esc(renk) + '"' : '') + '><div class="kpi-ad">' + esc(ad) + '</div>' +
    '<div class="kpi-deger">' + degerHtml + '</div>' + (alt ? '<div class="kpi-alt">' + esc(alt) + '</div>' : '') + '</div>';
}

// ISO tarih ve saat ("2025-03-01T14:05:09" ya da boşluklu) -> "01.03.2025 14:05".
function tarihSaat(v) {
  if (!v) return '';
  var m = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})/.exec(String(v));
  return m ? m[3] + '.' + m[2] + '.' + m[1] + ' ' + m[4] + ':' + m[5] : tarihTR(v);
}

// Bugünden bir ISO tarihe kaç gün olduğu, sözle ("3 gün sonra", "bugün").
function gunMetni(iso) {
  if (!iso) return '';
  var fark = Math.round((Date.parse(String(iso).slice(0, 10)) - Date.parse(bugun())) / 86400000);
  if (fark === 0) return 'bugün';
  if (fark === 1) return 'yarın';
  if (fark === -1) return 'dün';
  return fark > 0 ? fark + ' gün sonra' : (-fark) + ' gün önce';
}

function _git(h) {
  if (typeof git === 'function') git(h); else location.hash = h;
}

// Sayfanın çizim alanı; gecerli() yol hâlâ çizimi başlatan yol mu diye bakar,
// böylece geç gelen bir yanıt yeni sayfanın üstüne çizilmez.
function _sayfa(kap, p) {
  var el = kap || $('#icerik');
  var sayac = p && p.sayac !== undefined ? p.sayac : (typeof rotaSayac !== 'undefined' ? rotaSayac : 0);
  return {
    el: el,
    gecerli: function () { return (typeof rotaSayac === 'undefined' || rotaSayac === sayac) && document.contains(el); }
  };
}

function _hataKutusu(el, e) {
  el.innerHTML = '<div class="uyari">' + esc(e && e.message ? e.message : String(e)) + '</div>';
}

// Süzgeç düğmeleri: biri etkin bir düğme dizisi. secenekler: [[deger, etiket], ...];
// değişince degisti(deger) çalışır.
function _cipler(kap, secenekler, deger, degisti) {
  kap.classList.add('secenekler');
  kap.innerHTML = secenekler.map(function (s) {
    return '<button type="button" class="secenek' + (String(s[0]) === String(deger) ? ' aktif' : '') + '" data-d="' + esc(s[0]) + '">' + esc(s[1]) + '</button>';
  }).join('');
  $$('button', kap).forEach(function (b) {
    b.onclick = function () {
      $$('button', kap).forEach(function (x) { x.classList.toggle('aktif', x === b); });
      degisti(b.dataset.d);
    };
  });
}

/* Tarih aralığı süzgeci: kap içinde hazır dönem seçimi ve iki tarih alanı.
 * o: {on (hazır dönem, varsayılan 'ay'), degisti({bas, bit})}. Verilen: {deger()}. */
function tarihFiltre(kap, o) {
  o = o || {};
  var on = o.on || 'ay';
  kap.classList.add('tarih-filtre');
  kap.style.cssText = 'display:inline-flex;gap:6px;align-items:center;flex-wrap:wrap';
  kap.innerHTML = '<select class="tf-on" title="Dönem" style="width:150px">' +
    [['bugun', 'Bugün'], ['hafta', 'Son 7 gün'], ['ay', 'Bu ay'], ['gecenay', 'Geçen ay'], ['yil', 'Bu yıl'], ['tum', 'Tüm zamanlar'], ['ozel', 'Tarih aralığı']]
      .map(function (s) { return '<option value="' + s[0] + '"' + (s[0] === on ? ' selected' : '') + '>' + esc(s[1]) + '</option>'; }).join('') +
    '</select><input type="date" class="tf-bas" title="Başlangıç" style="width:150px"><input type="date" class="tf-bit" title="Bitiş" style="width:150px">';
  var sec = $('.tf-on', kap), bas = $('.tf-bas', kap), bit = $('.tf-bit', kap);
  function uygula() {
    var b = bugun(), v = sec.value;
    if (v === 'bugun') { bas.value = b; bit.value = b; }
    else if (v === 'hafta') { bas.value = gunEkle(b, -6); bit.value = b; }
    else if (v === 'ay') { bas.value = ayBasi(b); bit.value = b; }
    else if (v === 'gecenay') { var gb = ayBasi(gunEkle(ayBasi(b), -1)); bas.value = gb; bit.value = gunEkle(ayBasi(b), -1); }
    else if (v === 'yil') { bas.value = yilBasi(b); bit.value = b; }
    else if (v === 'tum') { bas.value = ''; bit.value = ''; }
    var ozel = v === 'ozel';
    bas.hidden = bit.hidden = !ozel && v === 'tum';
  }
  sec.onchange = function () { uygula(); if (o.degisti) o.degisti(nesne.deger()); };
  [bas, bit].forEach(function (g) { g.onchange = function () { sec.value = 'ozel'; if (o.degisti) o.degisti(nesne.deger()); }; });
  var nesne = { deger: function () { return { bas: bas.value, bit: bit.value }; } };
  uygula();
  return nesne;
}

/* ---------- Belge toplamları (sunucuyla kuruşu kuruşuna) ---------- */

// Satırı sunucunun tuttuğu gibi verir: boş satır (stoksuz ve metinsiz) atlanır,
// boş sayılar sunucunun varsayılanını alır; sunucunun reddedeceği değerde onun
// iletisini i satır numarasıyla fırlatır.
function _satirTemiz(s, i) {
  var stokId = s.stok_id ? Number(s.stok_id) : null;
  var aciklama = String(s.aciklama || '').trim();
  if (!stokId && !aciklama) return null;
  var t = {
    stok_id: stokId, aciklama: aciklama,
    miktar: sayi(s.miktar, 1), birim: String(s.birim === undefined || s.birim === null || s.birim === '' ? 'Adet' : s.birim).trim(),
    fiyat: sayi(s.fiyat, 0), iskonto_oran: sayi(s.iskonto_oran, 0), kdv_oran: sayi(s.kdv_oran, 20)
  };
  if (!(t.miktar > 0)) throw new Error(i + '. satırda miktar sıfırdan büyük olmalı');
  if (!(t.fiyat >= 0)) throw new Error(i + '. satırda fiyat negatif olamaz');
  if (!(t.iskonto_oran >= 0 && t.iskonto_oran <= 100 && t.kdv_oran >= 0 && t.kdv_oran <= 100)) {
    throw new Error(i + '. satırda iskonto/KDV oranı 0-100 arasında olmalı');
  }
  return t;
}

/* Belge toplamları, sunucunun hesapladığı gibi: işlemler aynı sırada ve aynı
 * yuvarlamayla. Her satıra tutar ve kdv_tutar yazar, altı başlık toplamını verir. */
function belgeHesapla(satirlar, kdvDahil, tevPay, tevPayda) {
  var brut = 0, isk = 0, tutar = 0, kdv = 0;
  satirlar.forEach(function (s) {
    var g = s.miktar * s.fiyat;
    var ind = g * s.iskonto_oran / 100;
    var net = g - ind;
    var netH = net, brutH = g, indH = ind;
    if (kdvDahil) {
      var bolen = 1 + (s.kdv_oran / 100);
      netH = net / bolen;
      brutH = g / bolen;
      indH = brutH - netH;
    }
    s.tutar = paraYuvarla(netH);
    s.kdv_tutar = paraYuvarla(netH * s.kdv_oran / 100);
    brut += brutH;
    isk += indH;
    tutar += s.tutar;
    kdv += s.kdv_tutar;
  });
  var kdvToplam = paraYuvarla(kdv);
  var genel = paraYuvarla(paraYuvarla(tutar) + kdvToplam);
  var tev = tevPay > 0 ? paraYuvarla(kdvToplam * tevPay / tevPayda) : 0;
  return {
    ara_toplam: paraYuvarla(brut), iskonto_toplam: paraYuvarla(isk), kdv_toplam: kdvToplam,
    genel_toplam: genel, tevkifat_tutar: tev, odenecek: paraYuvarla(genel - tev)
  };
}

/* ---------- Gruplar ---------- */

// Bir türün ('cari' ya da 'stok') grupları; bir grup değişene dek önbellekte.
function _gruplar(tur) { return liste('grup:' + tur, '/k/grup', { tur: tur }); }

function _grupSecenek(gruplar) {
  return [['', '— Grup yok —']].concat(gruplar.map(function (g) { return [g.id, g.ad]; }));
}

// Bir türün gruplarını tutan pencere: ekle, adını değiştir, sil.
async function _grupPenceresi(tur, bitince) {
  var kap = document.createElement('div');
  var ekle = '<div class="arac"><input type="text" class="g-yeni" placeholder="Yeni grup adı" maxlength="80">' +
    '<button type="button" class="btn ana-btn g-ekle">+ Ekle</button></div><div class="g-liste"></div>';
  kap.innerHTML = kasiyer() ? '<div class="g-liste"></div>' : ekle;
  var m = modal({ baslik: (tur === 'cari' ? 'Cari' : 'Stok') + ' Grupları', govde: kap, boyut: 'dar', butonlar: [{ metin: 'Kapat' }], kapaninca: bitince });
  async function yukle() {
    onbellekSil('grup:' + tur);
    var l = await _gruplar(tur);
    tablo($('.g-liste', kap), {
      kolonlar: [
        { ad: 'ad', baslik: 'Grup' },
        { ad: 'adet', baslik: 'Kart', tur: 'sayi' },
        { ad: 'id', baslik: '', sirala: false, html: function (g) {
          if (kasiyer()) return '';
          return '<button type="button" class="btn mini g-ad" data-id="' + esc(g.id) + '">Adı değiştir</button>' +
            (yonetici() ? ' <button type="button" class="btn mini tehlike g-sil" data-id="' + esc(g.id) + '">Sil</button>' : '');
        } }
      ],
      satirlar: l, bos: 'Henüz grup yok'
    });
    $$('.g-ad', kap).forEach(function (b) {
      b.onclick = async function () {
        var g = l.find(function (x) { return String(x.id) === b.dataset.id; });
        var v = await formModal({ baslik: 'Grup adı', boyut: 'dar', alanlar: [{ ad: 'ad', etiket: 'Ad', zorunlu: true }], deger: g,
          kaydet: function (veri) { return apiPut('/k/grup/' + g.id, veri); } });
        if (v) { bildir(v.ad + ' kaydedildi'); yukle(); }
      };
    });
    $$('.g-sil', kap).forEach(function (b) {
      b.onclick = async function () {
        var g = l.find(function (x) { return String(x.id) === b.dataset.id; });
        if (!await onayla('"' + g.ad + '" grubu silinsin mi? Gruptaki kartlar grupsuz kalır.', { evet: 'Sil' })) return;
        if (await dene(function () { return apiDel('/k/grup/' + g.id); }, g.ad + ' silindi')) yukle();
      };
    });
  }
  if (!kasiyer()) {
    $('.g-ekle', kap).onclick = async function () {
      var g = $('.g-yeni', kap), ad = g.value.trim();
      if (!ad) { g.focus(); return; }
      if (await dene(function () { return apiPost('/k/grup', { tur: tur, ad: ad }); }, ad + ' eklendi')) { g.value = ''; yukle(); }
    };
    $('.g-yeni', kap).addEventListener('keydown', function (e) { if (e.key === 'Enter') { e.preventDefault(); e.stopPropagation(); $('.g-ekle', kap).click(); } });
  }
  await dene(yukle);
  return m;
}

/* ---------- Kart formları ---------- */

// Cari formu. Kaydedilen kartı verir; vazgeçilirse null.
async function cariFormu(kart) {
  var gruplar = await dene(function () { return _gruplar('cari'); }) || [];
  var yeni = !kart || !kart.id;
  var alanlar = [
    { ad: 'unvan', etiket: 'Ünvan', zorunlu: true, genis: true, en: 200 },
    { ad: 'kod', etiket: 'Kod', yerTutucu: yeni ? 'Boş bırakılırsa otomatik' : '' },
    { ad: 'tur', etiket: 'Tür', tur: 'secim', secenekler: Object.keys(CARI_TUR).map(function (k) { return [k, CARI_TUR[k]]; }) },
    { ad: 'grup_id', etiket: 'Grup', tur: 'secim', secenekler: _grupSecenek(gruplar) },
    { ad: 'yetkili', etiket: 'Yetkili' },
    { ad: 'tel', etiket: 'Telefon', tur: 'tel' },
    { ad: 'gsm', etiket: 'Cep Telefonu', tur: 'tel' },
    { ad: 'eposta', etiket: 'E-posta', tur: 'eposta' },
    { ad: 'il', etiket: 'İl' },
    { ad: 'ilce', etiket: 'İlçe' },
    { ad: 'adres', etiket: 'Adres', tur: 'uzun', genis: true, satir: 2 },
    { ad: 'vergi_dairesi', etiket: 'Vergi Dairesi' },
    { ad: 'vergi_no', etiket: 'Vergi / TC Kimlik No' },
    { ad: 'iskonto', etiket: 'İskonto %', tur: 'sayi' },
    { ad: 'vade_gun', etiket: 'Vade (gün)', tur: 'sayi' },
    { ad: 'risk_limit', etiket: 'Risk Limiti', tur: 'para' },
    { ad: 'aktif', etiket: 'Aktif', tur: 'onay', kutuEtiket: 'Aktif (listelerde ve seçicilerde görünür)' },
    { ad: 'notlar', etiket: 'Notlar', tur: 'uzun', genis: true, satir: 2 }
  ];
  var deger = Object.assign({ tur: 'musteri', aktif: 1 }, kart || {});
  return formModal({
    baslik: yeni ? 'Yeni Cari' : 'Cariyi Düzenle: ' + (kart.unvan || ''), alanlar: alanlar, deger: deger, boyut: 'genis', sinif: 'f3',
    kaydet: async function (v) {
      var s = yeni ? await apiPost('/k/cari', v) : await apiPut('/k/cari/' + kart.id, v);
      onbellekSil('grup:cari');
      bildir(s.unvan + ' kaydedildi');
      return s;
    }
  });
}

// Stok formu. Kaydedilen kartı verir; vazgeçilirse null.
async function stokFormu(kart) {
  var gruplar = await dene(function () { return _gruplar('stok'); }) || [];
  var yeni = !kart || !kart.id;
  var birimler = BIRIMLER.slice();
  if (kart && kart.birim && birimler.indexOf(kart.birim) < 0) birimler.unshift(kart.birim);
  var kdvler = KDV_ORAN.slice();
  if (kart && kart.kdv !== undefined && kdvler.indexOf(Number(kart.kdv)) < 0) kdvler.push(Number(kart.kdv));
  var alanlar = [
    { ad: 'ad', etiket: 'Stok Adı', zorunlu: true, genis: true, en: 200 },
    { ad: 'kod', etiket: 'Kod', yerTutucu: yeni ? 'Boş bırakılırsa otomatik' : '' },
    { ad: 'barkod', etiket: 'Barkod', enterIlerler: true, ipucu: 'Okutun ya da yazın; "Barkod üret" mağaza içi EAN-13 verir' },
    { ad: 'grup_id', etiket: 'Grup', tur: 'secim', secenekler: _grupSecenek(gruplar) },
    { ad: 'birim', etiket: 'Birim', tur: 'secim', secenekler: birimler },
    { ad: 'kdv', etiket: 'KDV %', tur: 'secim', secenekler: kdvler.map(function (k) { return [k, '%' + k]; }) },
    { ad: 'raf', etiket: 'Raf / Konum' },
    { ad: 'satis_fiyat', etiket: 'Satış Fiyatı', tur: 'para' },
    { ad: 'satis_fiyat2', etiket: 'Satış Fiyatı 2', tur: 'para' },
    kasiyer() ? null : { ad: 'alis_fiyat', etiket: 'Alış Fiyatı', tur: 'para' },
    { ad: 'min_stok', etiket: 'Kritik Stok (en az)', tur: 'sayi' },
    { ad: 'aktif', etiket: 'Aktif', tur: 'onay', kutuEtiket: 'Aktif' },
    { ad: 'notlar', etiket: 'Notlar', tur: 'uzun', genis: true, satir: 2 }
  ];
  var kdvVars = (S.firma && S.firma.varsayilan_kdv !== undefined && S.firma.varsayilan_kdv !== null) ? Number(S.firma.varsayilan_kdv) : 20;
  var deger = Object.assign({ birim: 'Adet', kdv: kdvVars, aktif: 1 }, kart || {});
  return formModal({
    baslik: yeni ? 'Yeni Stok Kartı' : 'Stok Kartını Düzenle: ' + (kart.ad || ''), alanlar: alanlar, deger: deger, boyut: 'genis', sinif: 'f3',
    acilinca: function (m) {
      var b = $('[data-alan="barkod"]', m.govde);
      var sira = document.createElement('div');
      sira.style.cssText = 'display:flex;gap:6px';
      b.parentNode.insertBefore(sira, b);
      sira.appendChild(b);
      var d = document.createElement('button');
      d.type = 'button'; d.className = 'btn kucuk'; d.textContent = 'Barkod üret';
      d.onclick = function () { b.value = eanUret('2'); b.focus(); };
      sira.appendChild(d);
    },
    kaydet: async function (v) {
      if (v.barkod && /^\d{13}$/.test(v.barkod) && !eanGecerli(v.barkod)) {
        if (!await onayla('Barkodun kontrol basamağı tutmuyor (' + v.barkod + '). Yine de kaydedilsin mi?', { tehlike: false, evet: 'Kaydet' })) return false;
      }
      var s = yeni ? await apiPost('/k/stok', v) : await apiPut('/k/stok/' + kart.id, v);
      onbellekSil('grup:stok');
      bildir(s.ad + ' kaydedildi');
      return s;
    }
  });
}

// Kasa ('kasa') ya da banka hesabı ('banka') formu.
async function hesapFormu(tur, kart) {
  var yeni = !kart || !kart.id;
  var alanlar = tur === 'banka' ? [
    { ad: 'ad', etiket: 'Hesap Adı', zorunlu: true, genis: true },
    { ad: 'kod', etiket: 'Kod', yerTutucu: yeni ? 'Boş bırakılırsa otomatik' : '' },
    { ad: 'sube', etiket: 'Şube' },
    { ad: 'hesap_no', etiket: 'Hesap No' },
    { ad: 'iban', etiket: 'IBAN' },
    { ad: 'aciklama', etiket: 'Açıklama', genis: true },
    { ad: 'aktif', etiket: 'Aktif', tur: 'onay', kutuEtiket: 'Aktif' }
  ] : [
    { ad: 'ad', etiket: 'Kasa Adı', zorunlu: true, genis: true },
    { ad: 'kod', etiket: 'Kod', yerTutucu: yeni ? 'Boş bırakılırsa otomatik' : '' },
    { ad: 'aciklama', etiket: 'Açıklama', genis: true },
    { ad: 'aktif', etiket: 'Aktif', tur: 'onay', kutuEtiket: 'Aktif' }
  ];
  return formModal({
    baslik: (yeni ? 'Yeni ' : '') + (tur === 'banka' ? 'Banka Hesabı' : 'Kasa') + (yeni ? '' : ': ' + (kart.ad || '')),
    alanlar: alanlar, deger: Object.assign({ aktif: 1 }, kart || {}),
    kaydet: async function (v) {
      if (v.iban) v.iban = v.iban.replace(/\s+/g, ' ').toUpperCase();
      var s = yeni ? await apiPost('/k/' + tur, v) : await apiPut('/k/' + tur + '/' + kart.id, v);
      onbellekSil(tur);
      bildir(s.ad + ' kaydedildi');
      return s;
    }
  });
}

// Bir kartı onaydan sonra siler (yalnızca yönetici). Silindiyse true verir.
async function _kartSil(tur, kart, ad) {
  if (!yonetici()) { bildir('Silme işlemi için yönetici yetkisi gerekir', 'hata'); return false; }
  if (!await onayla('"' + ad + '" kalıcı olarak silinsin mi? Bu işlem geri alınamaz.', { baslik: 'Kartı sil', evet: 'Sil' })) return false;
  var s = await dene(function () { return apiDel('/k/' + tur + '/' + kart.id); }, ad + ' silindi');
  if (s) onbellekSil(tur);
  return !!s;
}

// Kartı aktif ile pasif arasında değiştirir; pasif yapmadan önce sorar.
async function _kartAktif(tur, kart, ad) {
  var yeni = Number(kart.aktif) ? 0 : 1;
  if (!yeni && !await onayla('"' + ad + '" pasif yapılsın mı? Pasif kart seçicilerde ve listelerde görünmez; istediğinizde yeniden aktif yapabilirsiniz.',
    { baslik: 'Pasif yap', evet: 'Pasif yap' })) return false;
  return dene(function () { return apiPut('/k/' + tur + '/' + kart.id, { aktif: yeni }); }, ad + (yeni ? ' aktif yapıldı' : ' pasif yapıldı'));
}

/* ---------- Kart listeleri ---------- */

/* Bir kart listesi sayfası: arama (yazdıkça, sunucunun q'suyla), süzgeçler ve
 * düğmelerden oluşan araç satırı, ardından sıralanabilir tablo.
 * o: {tur, baslik, araYer, kolonlar, filtre: [[deger, etiket, parametreler]],
 *     ekle(), ac(kart), arac (ek düğmeler: [{metin, sinif, tik}]), bos, csv} */
function _kartListesi(kap, p, o) {
  var sy = _sayfa(kap, p), el = sy.el;
  baslik(o.baslik);
  el.innerHTML = '<div class="arac">' +
    '<input type="search" class="ara" placeholder="' + esc(o.araYer) + '">' +
    '<div class="k-filtre"></div>' +
    '<label class="secenek"><input type="checkbox" class="k-pasif"> <span>Pasifler de</span></label>' +
    (o.grupTur ? '<select class="k-grup" title="Grup" style="width:auto;min-width:150px"><option value="">Tüm gruplar</option></select>' : '') +
    '<span class="bosluk"></span><span class="k-eylemler"><span class="k-dugmeler"></span>' +
    '<button type="button" class="btn k-csv" title="Listeyi CSV olarak indir">⇩ CSV</button>' +
    '<button type="button" class="btn k-yazdir" title="Listeyi yazdır">Yazdır</button>' +
    (o.ekle ? '<button type="button" class="btn ana-btn k-ekle">+ ' + esc(o.ekleMetin) + '</button>' : '') +
    '</span></div><div class="k-ozet"></div><div class="kart"><div class="kart-govde sifir k-tablo"><div class="bos">Yükleniyor…</div></div></div>';
  var durum = { q: '', filtre: o.filtre ? o.filtre[0][0] : '', pasif: false, grup: '' };
  var t = null;
  var tabloAyar = {
    kolonlar: o.kolonlar, tik: o.ac, csv: o.csv,
    satirSinif: function (r) { return (Number(r.aktif) === 0 ? 'pasif ' : '') + (o.satirSinif ? o.satirSinif(r) : ''); }
  };
  async function yukle() {
    var f = o.filtre ? o.filtre.find(function (x) { return String(x[0]) === String(durum.filtre); }) : null;
    var p = Object.assign({ q: durum.q, aktif: durum.pasif ? '' : '1', grup_id: durum.grup }, f ? f[2] : {});
    try {
      var l = await apiGet('/k/' + o.tur, p);
      if (!sy.gecerli()) return;
      var hic = !durum.q && !durum.grup && durum.pasif === false && (!o.filtre || durum.filtre === o.filtre[0][0]);
      var bos = hic && o.ekle ? { metin: o.bos, dugme: '+ ' + o.ekleMetin, tik: ekle } : 'Aramaya uyan kart yok';
      tabloAyar.bos = bos;
      if (!t) t = tablo($('.k-tablo', el), Object.assign(tabloAyar, { satirlar: l }));
      else t.ciz(l);
      if (o.ozet) $('.k-ozet', el).innerHTML = o.ozet(l);
    } catch (e) { if (sy.gecerli()) _hataKutusu($('.k-tablo', el), e); }
  }
  async function ekle() { var k = await o.ekle(); if (k) { if (o.ekleSonra) o.ekleSonra(k); else yukle(); } }
  ara($('.ara', el), function (v) { durum.q = v; yukle(); });
  // aşağı ok arama kutusundan listenin ilk satırına iner
  $('.ara', el).addEventListener('keydown', function (e) {
    var ilk = $('.k-tablo tbody tr', el);
    if (e.key === 'ArrowDown' && ilk) { e.preventDefault(); ilk.focus(); }
    else if (e.key === 'Enter' && ilk && $$('.k-tablo tbody tr', el).length === 1 && o.ac) { e.preventDefault(); ilk.click(); }
  });
  if (o.filtre) _cipler($('.k-filtre', el), o.filtre, durum.filtre, function (d) { durum.filtre = d; yukle(); });
  $('.k-pasif', el).onchange = function (e) { durum.pasif = e.target.checked; yukle(); };
  function grupDoldur() {
    if (!o.grupTur) return;
    _gruplar(o.grupTur).then(function (g) {
      var s = $('.k-grup', el);
      if (!s) return;
      while (s.options.length > 1) s.remove(1);
      g.forEach(function (x) { var op = document.createElement('option'); op.value = x.id; op.textContent = x.ad; s.appendChild(op); });
      s.value = g.some(function (x) { return String(x.id) === String(durum.grup); }) ? durum.grup : '';
    }).catch(function () { /* liste grup süzgeci olmadan da çalışır */ });
  }
  if (o.grupTur) {
    grupDoldur();
    $('.k-grup', el).onchange = function (e) { durum.grup = e.target.value; yukle(); };
  }
  if (o.ekle) $('.k-ekle', el).onclick = ekle;
  $('.k-csv', el).onclick = function () { if (t) t.csv(); };
  $('.k-yazdir', el).onclick = function () {
    if (!t) return;
    var kol = o.kolonlar.filter(function (k) { return k.csv !== false; }).map(function (k) {
      return { ad: k.ad, baslik: k.baslik, sag: sagMi(k), bicim: function (r) { return typeof k.csv === 'function' ? k.csv(r) : (sagMi(k) ? (k.tur === 'miktar' || k.tur === 'sayi' ? miktar(r[k.ad]) : para(r[k.ad])) : (k.tur === 'tarih' ? tarihTR(r[k.ad]) : (r[k.ad] == null ? '' : r[k.ad]))); } };
    });
    tabloYazdir(o.baslik, kol, t.satirlar());
  };
  var dk = $('.k-dugmeler', el);
  (o.arac || []).forEach(function (a) {
    if (!a) return;
    var b = document.createElement('button');
    b.type = 'button'; b.className = 'btn ' + (a.sinif || ''); b.textContent = a.metin;
    b.onclick = function () { a.tik(function () { grupDoldur(); yukle(); }); };
    dk.appendChild(b);
  });
  yukle();
  setTimeout(function () { var g = $('.ara', el); if (g && sy.gecerli()) g.focus(); }, 0);
  return { yukle: yukle };
}

function sayfaCariler(kap, p) {
  _kartListesi(kap, p, {
    tur: 'cari', baslik: 'Cari Hesaplar', araYer: 'Ara: ünvan, kod, telefon, vergi no, il…', csv: 'cariler.csv',
    filtre: [['', 'Tümü', {}], ['musteri', 'Müşteriler', { tur: 'musteri' }], ['tedarikci', 'Tedarikçiler', { tur: 'tedarikci' }]],
    grupTur: 'cari',
    kolonlar: [
      { ad: 'kod', baslik: 'Kod', sinif: 'nowrap' },
      { ad: 'unvan', baslik: 'Ünvan', html: function (r) { return '<span class="kalin">' + esc(r.unvan) + '</span>' + (r.yetkili ? '<br><small class="soluk">' + esc(r.yetkili) + '</small>' : ''); } },
      { ad: 'tur', baslik: 'Tür', html: function (r) { return esc(CARI_TUR[r.tur] || r.tur); }, csv: function (r) { return CARI_TUR[r.tur] || r.tur; } },
      { ad: 'grup_ad', baslik: 'Grup' },
      { ad: 'tel', baslik: 'Telefon', html: function (r) { return esc(r.tel || r.gsm || ''); }, csv: function (r) { return r.tel || r.gsm || ''; } },
      { ad: 'il', baslik: 'İl' },
      { ad: 'bakiye', baslik: 'Bakiye', tur: 'bakiye', toplam: true }
    ],
    ozet: function (l) {
      var b = 0, a = 0;
      l.forEach(function (r) { var v = Number(r.bakiye) || 0; if (v > 0) b += v; else a -= v; });
      var not = _kartNotu(l, 'cari');
      return '<div class="kpi">' + kpi(not ? 'Listelenen cari' : 'Cari sayısı', esc(l.length.toLocaleString('tr-TR')) + (not ? '+' : '')) + kpi('Alacaklarımız (borçlu cariler)', '<span class="borc">' + esc(tl(b)) + '</span>', not, 'var(--err)') +
        kpi('Borçlarımız (alacaklı cariler)', '<span class="alacak">' + esc(tl(a)) + '</span>', not, 'var(--ok)') + '</div>';
    },
    ekle: function () { return cariFormu(null); }, ekleMetin: 'Yeni Cari',
    ekleSonra: function (k) { _git('#/cari/' + k.id); },
    bos: 'İlk carinizi ekleyin',
    ac: function (r) { _git('#/cari/' + r.id); },
    arac: [
      kasiyer() ? null : { metin: 'Gruplar', tik: function (yukle) { _grupPenceresi('cari', yukle); } },
      kasiyer() ? null : { metin: '⇪ İçe Aktar', tik: function (yukle) { iceAktar('cari', yukle); } }
    ]
  });
}

// Kart listesi sunucunun üst sınırına (5000) ulaştıysa göstergelerin notu:
// toplamlar yalnızca listelenen kartlarındır.
var _KART_LISTE_SINIRI = 5000;
function _kartNotu(l, ad) {
  return l.length >= _KART_LISTE_SINIRI ? 'listelenen ilk ' + l.length.toLocaleString('tr-TR') + ' ' + ad + ' üzerinden' : '';
}

function _kritikMi(r) { return Number(r.min_stok) > 0 && Number(r.miktar) <= Number(r.min_stok); }

function sayfaStoklar(kap, p) {
  _kartListesi(kap, p, {
    tur: 'stok', baslik: 'Stoklar', araYer: 'Ara: ad, kod, barkod, raf…', csv: 'stoklar.csv',
    filtre: [['', 'Tümü', {}], ['kritik', 'Kritik stok', { kritik: '1' }]],
    grupTur: 'stok',
    kolonlar: [
      { ad: 'kod', baslik: 'Kod', sinif: 'nowrap' },
      { ad: 'barkod', baslik: 'Barkod', sinif: 'mono' },
      { ad: 'ad', baslik: 'Stok Adı', html: function (r) { return '<span class="kalin">' + esc(r.ad) + '</span>' + (_kritikMi(r) ? ' <span class="rozet kirmizi">Kritik</span>' : ''); } },
      { ad: 'grup_ad', baslik: 'Grup' },
      { ad: 'birim', baslik: 'Birim' },
      { ad: 'kdv', baslik: 'KDV %', tur: 'sayi' },
      kasiyer() ? null : { ad: 'alis_fiyat', baslik: 'Alış', tur: 'para' },
      { ad: 'satis_fiyat', baslik: 'Satış', tur: 'para' },
      { ad: 'miktar', baslik: 'Miktar', tur: 'miktar', html: function (r) { return '<span class="mono' + (Number(r.miktar) < 0 || _kritikMi(r) ? ' kirmizi kalin' : '') + '">' + esc(miktar(r.miktar)) + '</span>'; } }
    ].filter(Boolean),
    ozet: function (l) {
      var kritik = l.filter(_kritikMi).length, deger = 0;
      l.forEach(function (r) { if (Number(r.miktar) > 0) deger += Number(r.miktar) * (Number(r.alis_fiyat) || 0); });
      var not = _kartNotu(l, 'stok kartı');
      return '<div class="kpi">' + kpi(not ? 'Listelenen stok kartı' : 'Stok kartı', esc(l.length.toLocaleString('tr-TR')) + (not ? '+' : '')) +
        kpi('Kritik seviyede', '<span class="' + (kritik ? 'kirmizi' : '') + '">' + esc(kritik) + '</span>', not || 'en az stok miktarında ya da altında', 'var(--warn)') +
        (kasiyer() ? '' : kpi('Eldeki stok (alış fiyatıyla)', esc(tl(deger)), not, 'var(--info)')) + '</div>';
    },
    ekle: kasiyer() ? null : function () { return stokFormu(null); }, ekleMetin: 'Yeni Stok',
    ekleSonra: function (k) { _git('#/stok/' + k.id); },
    bos: 'İlk stok kartınızı ekleyin',
    ac: function (r) { _git('#/stok/' + r.id); },
    arac: kasiyer() ? [] : [
      { metin: 'Gruplar', tik: function (yukle) { _grupPenceresi('stok', yukle); } },
      yonetici() ? { metin: '％ Toplu Fiyat', tik: function (yukle) { topluFiyat(yukle); } } : null,
      { metin: '⇪ İçe Aktar', tik: function (yukle) { iceAktar('stok', yukle); } }
    ]
  });
}

// Kasalar (tur 'kasa') ya da banka hesapları (tur 'banka').
function sayfaHesaplar(kap, p) {
  var tur = p && p.tur === 'banka' ? 'banka' : 'kasa';
  var banka = tur === 'banka';
  _kartListesi(kap, p, {
    tur: tur, baslik: banka ? 'Banka Hesapları' : 'Kasalar', araYer: banka ? 'Ara: ad, kod, şube, IBAN…' : 'Ara: ad, kod…',
    csv: banka ? 'bankalar.csv' : 'kasalar.csv',
    kolonlar: [
      { ad: 'kod', baslik: 'Kod', sinif: 'nowrap' },
      { ad: 'ad', baslik: banka ? 'Hesap' : 'Kasa', html: function (r) { return '<span class="kalin">' + esc(r.ad) + '</span>' + (S.firma && String(S.firma.varsayilan_kasa_id) === String(r.id) && !banka ? ' <span class="rozet mavi">Varsayılan</span>' : ''); } },
      banka ? { ad: 'sube', baslik: 'Şube' } : null,
      banka ? { ad: 'iban', baslik: 'IBAN', sinif: 'mono' } : null,
      { ad: 'aciklama', baslik: 'Açıklama' },
      kasiyer() ? null : { ad: 'bakiye', baslik: 'Bakiye', tur: 'tl', toplam: true }
    ].filter(Boolean),
    ekle: kasiyer() ? null : function () { return hesapFormu(tur, null); }, ekleMetin: banka ? 'Yeni Banka Hesabı' : 'Yeni Kasa',
    bos: banka ? 'İlk banka hesabınızı ekleyin' : 'İlk kasanızı ekleyin',
    ac: function (r) { _git('#/hesap/' + tur + '/' + r.id); }
  });
}

/* ---------- Kart sayfaları ---------- */

// Bir sıra işlem düğmesi; her biri {metin, sinif, tik}. Boş öğeler atlanır.
function _dugmeler(kap, liste) {
  liste.filter(Boolean).forEach(function (a) {
    var b = document.createElement('button');
    b.type = 'button'; b.className = 'btn ' + (a.sinif || ''); b.textContent = a.metin;
    if (a.baslik) b.title = a.baslik;
    b.onclick = a.tik;
    kap.appendChild(b);
  });
}

function _bilgiSatirlari(ciftler) {
  return '<div class="bilgi-satir">' + ciftler.filter(function (c) { return c[1] !== null && c[1] !== undefined && c[1] !== ''; })
    .map(function (c) { return '<span>' + esc(c[0]) + '</span><span>' + (c[2] ? c[1] : esc(c[1])) + '</span>'; }).join('') + '</div>';
}

// Belge listesi tablosu (en yeni üstte); satıra tıklayınca belge açılır.
// o.toplamYok: türleri karışık listede (teklif, sipariş, fatura, iade) ayakta toplam yok.
function _belgeTablosu(kap, l, o) {
  o = o || {};
  var ayar = {
    kolonlar: [
      { ad: 'tarih', baslik: 'Tarih', tur: 'tarih' },
      { ad: 'no', baslik: 'No', sinif: 'nowrap mono' },
      o.cariYok ? null : { ad: 'cari_unvan', baslik: 'Cari' },
      o.turGoster ? { ad: 'etiket', baslik: 'Tür' } : null,
      { ad: 'vade', baslik: 'Vade', tur: 'tarih' },
      { ad: 'genel_toplam', baslik: 'Genel Toplam', tur: 'para', toplam: !o.toplamYok },
      { ad: 'odenecek', baslik: 'Ödenecek', tur: 'para', toplam: !o.toplamYok },
      { ad: 'durum', baslik: 'Durum', html: _durumHtml, csv: function (r) { return (DURUM_ROZET[r.durum] || [r.durum])[0]; } }
    ].filter(Boolean),
    satirlar: l, csv: o.csv || 'belgeler.csv', bos: o.bos || 'Belge yok',
    satirSinif: function (r) { return r.durum === 'iptal' ? 'pasif' : ''; },
    tik: function (r) { _git('#/belge/' + r.id); }
  };
  var t = tablo(kap, ayar);
  t.ayar = ayar;
  return t;
}

function _durumHtml(r) {
  var d = DURUM_ROZET[r.durum] || [r.durum || '', ''];
  return '<span class="rozet ' + esc(d[1]) + '">' + esc(d[0]) + '</span>' +
    (Number(r.proforma) ? ' <span class="rozet sari">Proforma</span>' : '') +
    (Number(r.cocuk) ? ' <span class="rozet" title="Bu belgeden oluşturulan belgeler">→ ' + esc(r.cocuk) + '</span>' : '');
}

// Carinin belge listesinin özeti: belge sayısı ve anlamı olan tek toplamlar,
// satış ve alış faturaları iadeleri düşülmüş olarak (iptal ve proformalar hariç).
// Teklif, sipariş ve irsaliye bir borç doğurmadığından toplama girmez.
function _cariFaturaOzeti(l) {
  var net = { satis: 0, alis: 0 }, var_ = { satis: false, alis: false };
  l.forEach(function (r) {
    if (r.tur !== 'fatura' || r.durum === 'iptal' || Number(r.proforma)) return;
    var yan = r.yon === 'satis' || r.yon === 'satis_iade' ? 'satis' : 'alis';
    var isaret = r.yon === 'satis_iade' || r.yon === 'alis_iade' ? -1 : 1;
    net[yan] += isaret * (Number(r.genel_toplam) || 0);
    var_[yan] = true;
  });
  var parca = [l.length + ' belge'];
  if (var_.satis) parca.push('Satış faturaları (iadeler düşülmüş): ' + tl(paraYuvarla(net.satis)));
  if (var_.alis) parca.push('Alış faturaları (iadeler düşülmüş): ' + tl(paraYuvarla(net.alis)));
  return parca.join(' · ');
}

async function sayfaCari(kap, p) {
  var id = p.id;
  var sy = _sayfa(kap, p), el = sy.el;
  baslik('Cari');
  el.innerHTML = '<div class="bos">Yükleniyor…</div>';
  var c;
  try { c = await apiGet('/k/cari/' + encodeURIComponent(id)); } catch (e) { if (sy.gecerli()) _hataKutusu(el, e); return; }
  if (!sy.gecerli()) return;
  baslik(c.unvan);
  var b = Number(c.bakiye) || 0;
  var risk = Number(c.risk_limit) > 0 && b > Number(c.risk_limit);
  el.innerHTML = '<div class="arac c-dugmeler"></div>' +
    (Number(c.aktif) ? '' : '<div class="uyari">Bu cari pasif: seçicilerde ve listelerde görünmez.</div>') +
    (risk ? '<div class="uyari">Bakiye risk limitini (' + esc(tl(c.risk_limit)) + ') aşıyor.</div>' : '') +
    '<div class="iz2">' +
    '<div class="kart"><div class="kart-bas"><h3>' + esc(c.unvan) + '</h3><span class="rozet mavi">' + esc(CARI_TUR[c.tur] || c.tur) + '</span></div>' +
    '<div class="kart-govde">' + _bilgiSatirlari([
      ['Kod', c.kod], ['Grup', c.grup_ad], ['Yetkili', c.yetkili], ['Telefon', [c.tel, c.gsm].filter(Boolean).join(' · ')],
      ['E-posta', c.eposta], ['Adres', [c.adres, [c.ilce, c.il].filter(Boolean).join(' / ')].filter(Boolean).join(', ')],
      ['Vergi', [c.vergi_dairesi, c.vergi_no].filter(Boolean).join(' · ')],
      ['İskonto', Number(c.iskonto) ? '%' + miktar(c.iskonto) : ''], ['Vade', Number(c.vade_gun) ? c.vade_gun + ' gün' : ''],
      ['Risk limiti', Number(c.risk_limit) ? tl(c.risk_limit) : ''], ['Notlar', c.notlar]
    ]) + '</div></div>' +
    '<div class="kart"><div class="kart-bas"><h3>Bakiye</h3></div><div class="kart-govde">' +
    '<div class="c-bakiye" style="font-size:28px;font-weight:700">' + bakiyeYaz(b) + '</div>' +
    '<div class="soluk" style="margin:4px 0 12px">' + esc(Math.abs(b) < 0.005 ? 'Hesap kapalı' : (b > 0 ? 'Cari bize borçlu' : 'Cariye borçluyuz')) + '</div>' +
    _bilgiSatirlari([['Toplam borç', '<span class="mono">' + esc(tl(c.borc)) + '</span>', true], ['Toplam alacak', '<span class="mono">' + esc(tl(c.alacak)) + '</span>', true]]) +
    '</div></div></div>' +
    '<div class="kart" style="margin-top:16px"><div class="kart-bas"><h3>Belgeler</h3><span class="c-belge-say soluk"></span></div><div class="kart-govde sifir c-belgeler"><div class="bos">Yükleniyor…</div></div></div>' +
    '<div class="kart"><div class="kart-bas"><h3>Para hareketleri</h3><span class="c-fin-say soluk"></span>' +
    '<a class="btn mini" href="#/finans?cari=' + esc(c.id) + '">Tümü</a></div><div class="kart-govde sifir c-finans"><div class="bos">Yükleniyor…</div></div></div>';
  var yeniBelge = function (tur, yon) { return function () { _git('#/belge/' + tur + '/' + yon + '/yeni?cari=' + c.id); }; };
  var tedarikci = c.tur === 'tedarikci';
  _dugmeler($('.c-dugmeler', el), [
    tedarikci ? null : { metin: '+ Satış Faturası', sinif: 'turuncu', tik: yeniBelge('fatura', 'satis') },
    kasiyer() || c.tur === 'musteri' ? null : { metin: '+ Alış Faturası', tik: yeniBelge('fatura', 'alis') },
    tedarikci ? null : { metin: '+ Teklif', tik: yeniBelge('teklif', 'satis') },
    { metin: '💰 Tahsilat', sinif: 'c-tahsilat', baslik: 'Bu cariden tahsilat (F4)', tik: async function () { if (await finansFormu({ tur: 'tahsilat', cari: c })) sayfaCari(kap, p); } },
    kasiyer() ? null : { metin: '💸 Ödeme', sinif: 'c-odeme', baslik: 'Bu cariye ödeme', tik: async function () { if (await finansFormu({ tur: 'odeme', cari: c })) sayfaCari(kap, p); } },
    { metin: '✎ Düzenle', tik: async function () { if (await cariFormu(c)) sayfaCari(kap, p); } },
    { metin: Number(c.aktif) ? 'Pasif yap' : 'Aktif yap', tik: async function () { if (await _kartAktif('cari', c, c.unvan)) sayfaCari(kap, p); } },
    yonetici() ? { metin: 'Sil', sinif: 'tehlike', tik: async function () { if (await _kartSil('cari', c, c.unvan)) _git('#/cariler'); } } : null
  ]);
  try {
    var l = await apiGet('/belge', { cari_id: c.id, limit: 1000 });
    if (!sy.gecerli()) return;
    l = l.filter(function (r) { return yonIzinli(r.yon); });
    $('.c-belge-say', el).textContent = _cariFaturaOzeti(l);
    _belgeTablosu($('.c-belgeler', el), l, { cariYok: true, turGoster: true, toplamYok: true, csv: 'cari-' + (c.kod || c.id) + '-belgeler.csv',
      bos: 'Bu cariye ait belge yok' });
  } catch (e) { if (sy.gecerli()) _hataKutusu($('.c-belgeler', el), e); }
  try {
    var fl = await apiGet('/finans', { cari_id: c.id });
    if (!sy.gecerli()) return;
    $('.c-fin-say', el).textContent = fl.length ? fl.length + ' hareket' : '';
    tablo($('.c-finans', el), {
      kolonlar: _finansKolonlar({ cariYok: true }), satirlar: fl, csv: 'cari-' + (c.kod || c.id) + '-para.csv', limit: 200,
      bos: { metin: 'Bu carinin para hareketi yok', dugme: '💰 Tahsilat', tik: async function () { if (await finansFormu({ tur: 'tahsilat', cari: c })) sayfaCari(kap, p); } },
      tik: async function (r) { if (await finansDetay(r.id) && sy.gecerli()) sayfaCari(kap, p); }
    });
  } catch (e) { if (sy.gecerli()) _hataKutusu($('.c-finans', el), e); }
  if (sy.gecerli() && typeof ekstreKarti === 'function') ekstreKarti(el, 'cari', c);
}

async function sayfaStok(kap, p) {
  var id = p.id;
  var sy = _sayfa(kap, p), el = sy.el;
  baslik('Stok');
  el.innerHTML = '<div class="bos">Yükleniyor…</div>';
  var s;
  try { s = await apiGet('/k/stok/' + encodeURIComponent(id)); } catch (e) { if (sy.gecerli()) _hataKutusu(el, e); return; }
  if (!sy.gecerli()) return;
  baslik(s.ad);
  var kritik = _kritikMi(s);
  var svg = s.barkod ? barkodSvg(s.barkod) : '';
  el.innerHTML = '<div class="arac s-dugmeler"></div>' +
    (Number(s.aktif) ? '' : '<div class="uyari">Bu stok kartı pasif.</div>') +
    (kritik ? '<div class="uyari">Stok kritik seviyede: ' + esc(miktar(s.miktar)) + ' ' + esc(s.birim || '') + ' (en az ' + esc(miktar(s.min_stok)) + ').</div>' : '') +
    '<div class="iz2">' +
    '<div class="kart"><div class="kart-bas"><h3>' + esc(s.ad) + '</h3>' + (s.grup_ad ? '<span class="rozet">' + esc(s.grup_ad) + '</span>' : '') + '</div>' +
    '<div class="kart-govde">' + _bilgiSatirlari([
      ['Kod', s.kod], ['Barkod', s.barkod], ['Birim', s.birim], ['KDV', '%' + miktar(s.kdv)], ['Raf', s.raf],
      ['Kritik stok', Number(s.min_stok) ? miktar(s.min_stok) : ''], ['Notlar', s.notlar]
    ]) + (svg ? '<div style="margin-top:12px">' + svg + '</div>' : '') + '</div></div>' +
    '<div class="kart"><div class="kart-bas"><h3>Miktar ve fiyatlar</h3></div><div class="kart-govde">' +
    '<div style="font-size:28px;font-weight:700" class="mono' + (kritik || Number(s.miktar) < 0 ? ' kirmizi' : '') + '">' + esc(miktar(s.miktar)) + ' <small class="soluk">' + esc(s.birim || '') + '</small></div>' +
    '<div class="soluk" style="margin:4px 0 12px">Eldeki miktar</div>' +
    _bilgiSatirlari([
      ['Satış fiyatı', '<span class="mono">' + esc(tl(s.satis_fiyat)) + '</span>', true],
      ['Satış fiyatı 2', Number(s.satis_fiyat2) ? '<span class="mono">' + esc(tl(s.satis_fiyat2)) + '</span>' : '', true],
      ['Alış fiyatı', s.alis_fiyat === undefined ? '' : '<span class="mono">' + esc(tl(s.alis_fiyat)) + '</span>', true]
    ]) + '</div></div></div>' +
    (kasiyer() ? '' : '<div class="kart" style="margin-top:16px"><div class="kart-bas"><h3>Elle girilen hareketler ve sayımlar</h3>' +
      '<button type="button" class="btn mini s-har-csv" title="Hareketleri CSV olarak indir">⇩ CSV</button></div><div class="kart-govde sifir s-hareketler"><div class="bos">Yükleniyor…</div></div></div>');
  var yeniden = function () { sayfaStok(kap, p); };
  _dugmeler($('.s-dugmeler', el), kasiyer() ? [] : [
    { metin: '+ Satış Faturası', sinif: 'turuncu', tik: function () { _git('#/belge/fatura/satis/yeni?stok=' + s.id); } },
    { metin: '+ Alış Faturası', tik: function () { _git('#/belge/fatura/alis/yeni?stok=' + s.id); } },
    { metin: '± Stok Hareketi', sinif: 's-hareket', baslik: 'Giriş, çıkış, fire ya da devir', tik: async function () { if (await stokHareketFormu(s, 'giris')) yeniden(); } },
    { metin: '☑ Sayım', sinif: 's-sayim', baslik: 'Sayılan miktarı girin; fark yazılır', tik: async function () { if (await stokHareketFormu(s, 'sayim')) yeniden(); } },
    { metin: '🏷 Etiket', sinif: 's-etiket', tik: function () { _git('#/etiket?stok=' + s.id); } },
    { metin: '✎ Düzenle', tik: async function () { if (await stokFormu(s)) sayfaStok(kap, p); } },
    { metin: Number(s.aktif) ? 'Pasif yap' : 'Aktif yap', tik: async function () { if (await _kartAktif('stok', s, s.ad)) sayfaStok(kap, p); } },
    yonetici() ? { metin: 'Sil', sinif: 'tehlike', tik: async function () { if (await _kartSil('stok', s, s.ad)) _git('#/stoklar'); } } : null
  ]);
  if (!kasiyer()) {
    var ht = await _stokHareketleri($('.s-hareketler', el), s, yeniden);
    $('.s-har-csv', el).onclick = function () { if (ht) ht.csv(); };
  }
  if (typeof ekstreKarti === 'function') ekstreKarti(el, 'stok', s);
}

// Bir kasa ya da banka hesabı: bilgileri ve bakiyesi.
async function sayfaHesap(kap, p) {
  var tur = p.tur === 'banka' ? 'banka' : 'kasa', id = p.id;
  var sy = _sayfa(kap, p), el = sy.el;
  baslik(tur === 'banka' ? 'Banka Hesabı' : 'Kasa');
  el.innerHTML = '<div class="bos">Yükleniyor…</div>';
  var h;
  try { h = await apiGet('/k/' + tur + '/' + encodeURIComponent(id)); } catch (e) { if (sy.gecerli()) _hataKutusu(el, e); return; }
  if (!sy.gecerli()) return;
  baslik(h.ad);
  el.innerHTML = '<div class="arac h-dugmeler"></div>' +
    (Number(h.aktif) ? '' : '<div class="uyari">Bu hesap pasif.</div>') +
    '<div class="iz2"><div class="kart"><div class="kart-bas"><h3>' + esc(h.ad) + '</h3><span class="rozet mavi">' + (tur === 'banka' ? 'Banka' : 'Kasa') + '</span></div>' +
    '<div class="kart-govde">' + _bilgiSatirlari([['Kod', h.kod], ['Şube', h.sube], ['Hesap No', h.hesap_no], ['IBAN', h.iban], ['Açıklama', h.aciklama]]) + '</div></div>' +
    (h.bakiye === undefined ? '' : '<div class="kart"><div class="kart-bas"><h3>Bakiye</h3></div><div class="kart-govde"><div class="mono' + (Number(h.bakiye) < 0 ? ' kirmizi' : '') + '" style="font-size:28px;font-weight:700">' + esc(tl(h.bakiye)) + '</div></div></div>') +
    '</div>';
  var hareket = function (k) { return async function () { if (await finansFormu({ tur: k, hesap: tur + ':' + h.id })) sayfaHesap(kap, p); }; };
  var ekstre = null;
  _dugmeler($('.h-dugmeler', el), kasiyer() ? [] : [
    // hesabın giriş ve çıkışları: kasa/banka ekstresi, aşağıdaki ekstrede seçili dönemle
    { metin: '📄 Ekstre', sinif: 'ana-btn h-ekstre', baslik: 'Bu hesaptan giren ve çıkan her hareket, seçili dönemle', tik: function () {
      var a = ekstre && $('.ek-tam', ekstre);
      _git(a ? a.getAttribute('href') : '#/rapor/hesap_ekstre?' + qs({ hesap_tur: tur, hesap_id: h.id }));
    } },
    { metin: '+ Gelir', sinif: 'h-gelir', tik: hareket('gelir') },
    { metin: '+ Gider', sinif: 'h-gider', tik: hareket('gider') },
    { metin: '⇄ Virman', sinif: 'h-virman', baslik: 'Bu hesaptan başka bir hesaba aktarım', tik: hareket('virman') },
    { metin: 'Açılış bakiyesi', sinif: 'h-acilis', tik: hareket('acilis') },
    { metin: '✎ Düzenle', tik: async function () { if (await hesapFormu(tur, h)) sayfaHesap(kap, p); } },
    { metin: Number(h.aktif) ? 'Pasif yap' : 'Aktif yap', tik: async function () { if (await _kartAktif(tur, h, h.ad)) sayfaHesap(kap, p); } },
    yonetici() ? { metin: 'Sil', sinif: 'tehlike', tik: async function () { if (await _kartSil(tur, h, h.ad)) _git(tur === 'banka' ? '#/bankalar' : '#/kasalar'); } } : null
  ]);
  if (typeof ekstreKarti === 'function') ekstre = ekstreKarti(el, tur, h);
}

/* ---------- Kasa ve banka hesapları ---------- */

// Etkin kasalar ve banka hesapları, tek listede: [{tur, id, ad, kod}, ...].
// Önbellek anahtarları hesap formunun sildiği 'kasa' ve 'banka'dır.
async function hesaplar() {
  var l = await Promise.all([liste('kasa', '/k/kasa', { aktif: 1 }), liste('banka', '/k/banka', { aktif: 1 })]);
  return l[0].map(function (h) { return Object.assign({ tur: 'kasa' }, h); })
    .concat(l[1].map(function (h) { return Object.assign({ tur: 'banka' }, h); }));
}

// Hesap seçim kutusunun seçenekleri (değer "kasa:3", "banka:1"; o.cek ile
// "cek" ve "senet"; o.bos ile başta boş bir seçenek).
function hesapSec(l, secili, o) {
  o = o || {};
  var sec = function (d, e) { return '<option value="' + esc(d) + '"' + (String(d) === String(secili) ? ' selected' : '') + '>' + esc(e) + '</option>'; };
  var h = o.bos ? sec('', o.bos) : '';
  var kasa = l.filter(function (x) { return x.tur === 'kasa'; }), banka = l.filter(function (x) { return x.tur === 'banka'; });
  if (kasa.length) h += '<optgroup label="Kasalar">' + kasa.map(function (x) { return sec('kasa:' + x.id, '💵 ' + x.ad); }).join('') + '</optgroup>';
  if (banka.length) h += '<optgroup label="Banka hesapları">' + banka.map(function (x) { return sec('banka:' + x.id, '🏦 ' + x.ad); }).join('') + '</optgroup>';
  if (o.cek) h += '<optgroup label="Çek ve senet">' + sec('cek', '🧷 Çek') + sec('senet', '🧷 Senet') + '</optgroup>';
  return h;
}

// "kasa:3" -> {hesap_tur: 'kasa', hesap_id: 3}; "cek" -> {hesap_tur: 'cek', hesap_id: null}.
function hesapCoz(v) {
  var m = /^(kasa|banka):(\d+)$/.exec(String(v || ''));
  if (m) return { hesap_tur: m[1], hesap_id: Number(m[2]) };
  return { hesap_tur: v ? String(v) : '', hesap_id: null };
}

/* ---------- Para hareketleri ---------- */

// Para hareketi türleri: formun başlığı, listede kısa adı, simgesi ve
// hangi bilgileri istediği (cari, hesap, hedef hesap, çek).
var FIN_BASLIK = {
  tahsilat: { baslik: 'Tahsilat', kisa: 'Tahsilat', ikon: '💰', cari: true, hesap: true, cek: true },
  odeme: { baslik: 'Ödeme', kisa: 'Ödeme', ikon: '💸', cari: true, hesap: true, cek: true },
  gelir: { baslik: 'Genel Gelir', kisa: 'Gelir', ikon: '⬇', hesap: true },
  gider: { baslik: 'Genel Gider', kisa: 'Gider', ikon: '⬆', hesap: true },
  virman: { baslik: 'Virman (hesaplar arası aktarım)', kisa: 'Virman', ikon: '⇄', hesap: true, hedef: true },
  borc_dekont: { baslik: 'Borç Dekontu', kisa: 'Borç dekontu', ikon: '📄', cari: true },
  alacak_dekont: { baslik: 'Alacak Dekontu', kisa: 'Alacak dekontu', ikon: '📄', cari: true },
  acilis: { baslik: 'Açılış Bakiyesi', kisa: 'Açılış', ikon: '🏁', hesap: true },
  cek_tahsil: { baslik: 'Çek/Senet Tahsili', kisa: 'Çek tahsili', ikon: '🧷' },
  cek_odeme: { baslik: 'Çek/Senet Ödemesi', kisa: 'Çek ödemesi', ikon: '🧷' }
};

// Bir para hareketinin kasa ya da bankaya yönü: 1 para girer, -1 çıkar, 0
// kasa ve bankayı oynatmaz (çekle tahsilat, dekont, virmanın kendisi).
function tahsilatYonu(r) {
  var tur = r && r.tur, hesapli = r && (r.hesap_tur === 'kasa' || r.hesap_tur === 'banka');
  if (!hesapli) return 0;
  if (tur === 'tahsilat' || tur === 'gelir' || tur === 'acilis' || tur === 'cek_tahsil') return 1;
  if (tur === 'odeme' || tur === 'gider' || tur === 'cek_odeme') return -1;
  return 0;
}

var _ODEME_SEKLI = ['Nakit', 'Havale/EFT', 'Kredi Kartı', 'POS', 'Mail Order'];

/* Para hareketi formu. o: {tur, turlar (türü seçtirir, ör. iki dekont), cari,
 * hesap ("kasa:1", "cek"), tutar, belge_id, belge_no, aciklama}. Kaydedilen
 * hareketi (GET /api/finans/<id>) verir; vazgeçilirse null. */
async function finansFormu(o) {
  o = Object.assign({ tur: 'tahsilat' }, o || {});
  var hl;
  try { hl = await hesaplar(); } catch (e) { if (e.kod !== 401) bildir(e.message, 'hata'); return null; }
  var tur = o.tur, b = FIN_BASLIK[tur] || FIN_BASLIK.tahsilat;
  var cekOlur = b.cek && !kasiyer();
  if (b.hesap && !hl.length && !cekOlur) {
    bildir('Önce bir kasa ya da banka hesabı ekleyin', 'hata');
    return null;
  }
  var ilkHesap = o.hesap || (S.firma && S.firma.varsayilan_kasa_id && hl.some(function (h) { return h.tur === 'kasa' && String(h.id) === String(S.firma.varsayilan_kasa_id); })
    ? 'kasa:' + S.firma.varsayilan_kasa_id : (hl[0] ? hl[0].tur + ':' + hl[0].id : ''));
  var alanlar = [
    o.turlar ? { ad: 'tur', etiket: 'İşlem', tur: 'secim', secenekler: o.turlar.map(function (k) { return [k, FIN_BASLIK[k].baslik]; }) } : null,
    { ad: 'tarih', etiket: 'Tarih', tur: 'tarih', zorunlu: true },
    { ad: 'tutar', etiket: 'Tutar', tur: 'para', zorunlu: true, yerTutucu: '0,00' },
    b.hesap ? { ad: 'hesap', etiket: tur === 'virman' ? 'Çıkan hesap' : (tur === 'tahsilat' ? 'Tahsil edilen yer' : (tur === 'odeme' ? 'Ödendiği yer' : 'Kasa / banka')), tur: 'secim', secenekler: [] } : null,
    b.hedef ? { ad: 'hedef', etiket: 'Giren hesap', tur: 'secim', secenekler: [] } : null,
    b.cek ? { ad: 'odeme_sekli', etiket: 'Ödeme şekli', tur: 'secim', secenekler: [['', 'Hesaba göre']].concat(_ODEME_SEKLI) } : null,
    { ad: 'belge_no', etiket: tur === 'tahsilat' || tur === 'odeme' ? 'Makbuz no' : 'Belge no', en: 40 },
    { ad: 'aciklama', etiket: 'Açıklama', en: 300 }
  ].filter(Boolean);
  var cekAlanlar = [
    { tur: 'baslik', etiket: 'Çek / senet bilgileri' },
    { ad: 'vade', etiket: 'Vade', tur: 'tarih' },
    { ad: 'no', etiket: 'Numara', en: 40 },
    { ad: 'banka', etiket: 'Banka', en: 80 },
    { ad: 'sube', etiket: 'Şube', en: 80 },
    { ad: 'borclu', etiket: 'Borçlu (keşideci)', genis: true, en: 200, yerTutucu: tur === 'tahsilat' ? 'Boşsa carinin ünvanı' : 'Boşsa firmanızın ünvanı' }
  ];
  var makbuzAlan = [{ ad: 'makbuz', etiket: 'Makbuz', tur: 'onay', kutuEtiket: 'Kaydedince makbuz yazdır', genis: true }];
  var deger = { tur: tur, tarih: bugun(), tutar: o.tutar || '', belge_no: o.belge_no || '', aciklama: o.aciklama || '', makbuz: lsAl('pv_makbuz', '') === '1' ? 1 : 0 };
  var govde = '<form class="modal-form fin-form" novalidate autocomplete="off">' +
    (b.cari ? '<div class="alan ff-cari-alan"><label>Cari <b class="zorunlu">*</b></label><div class="ff-cari"></div></div>' : '') +
    formHtml(alanlar, deger) +
    (cekOlur ? '<div class="ff-cek" hidden>' + formHtml(cekAlanlar, {}) + '</div>' : '') +
    (b.cek ? '<div class="ff-makbuz">' + formHtml(makbuzAlan, deger, 'tek') + '</div>' : '') + '</form>';
  return new Promise(function (coz) {
    var sonuc = null, secici = null;
    var m = modal({
      baslik: o.turlar ? 'Dekont' : (o.hesap === 'cek' || o.hesap === 'senet' ? (tur === 'odeme' ? 'Çek / Senet Ver (Ödeme)' : 'Çek / Senet Al (Tahsilat)') : b.baslik), govde: govde,
      butonlar: [
        { metin: 'Vazgeç' },
        { metin: 'Kaydet', sinif: 'ana-btn ff-kaydet', tik: async function (mm) {
          // boş bırakılan her zorunlu alan (cari dahil) tek iletide adlandırılır
          var trG = $('[data-alan="tur"]', mm.govde), kb0 = FIN_BASLIK[(trG && trG.value) || tur] || b;
          var eksik = kb0.cari && !secici.cari() ? [{ el: $('.ff-cari .cs-ara', mm.govde), ad: 'Cari' }] : [];
          var v = formOku(mm.govde, alanlar, eksik);
          var k = v.tur || tur, kb = FIN_BASLIK[k];
          var g = { tur: k, tarih: v.tarih, tutar: v.tutar, belge_no: v.belge_no, aciklama: v.aciklama };
          if (!(v.tutar > 0)) { $('[data-alan="tutar"]', mm.govde).focus(); throw new Error('Tutar sıfırdan büyük olmalı'); }
          if (kb.cari) {
            var c = secici.cari();
            if (!c) { secici.odak(); throw new Error('Lütfen bir cari seçin'); }
            g.cari_id = c.id;
          }
          if (kb.hesap) Object.assign(g, hesapCoz(v.hesap));
          if (kb.hedef) { var h = hesapCoz(v.hedef); g.hedef_tur = h.hesap_tur; g.hedef_id = h.hesap_id; }
          if (v.odeme_sekli) g.odeme_sekli = v.odeme_sekli;
          if (o.belge_id) g.belge_id = o.belge_id;
          if (g.hesap_tur === 'cek' || g.hesap_tur === 'senet') {
            var cv = formOku($('.ff-cek', mm.govde), cekAlanlar);
            if (!cv.vade) { $('.ff-cek [data-alan="vade"]', mm.govde).focus(); throw new Error('Çek/senet vade tarihini girin'); }
            g.cek = cv;
            delete g.odeme_sekli;
          }
          var r = await apiPost('/finans', g);
          sonuc = await apiGet('/finans/' + r.id);
          bildir(sonuc.etiket + ' kaydedildi: ' + tl(sonuc.tutar) + (sonuc.cari_unvan ? ' — ' + sonuc.cari_unvan : ''));
          if (kb.cek) {
            var mk = $('[data-alan="makbuz"]', mm.govde);
            lsYaz('pv_makbuz', mk && mk.checked ? '1' : '0');
            if (mk && mk.checked) makbuzYazdir(sonuc);
          }
        } }
      ],
      kapaninca: function () { coz(sonuc); }
    });
    var f = $('form', m.govde);
    f.addEventListener('submit', function (e) { e.preventDefault(); });
    var hs = $('[data-alan="hesap"]', f), hd = $('[data-alan="hedef"]', f), tutarG = $('[data-alan="tutar"]', f);
    if (hs) hs.innerHTML = hesapSec(hl, ilkHesap, { cek: cekOlur });
    if (hd) {
      var ikinci = hl.find(function (h) { return h.tur + ':' + h.id !== ilkHesap; });
      hd.innerHTML = hesapSec(hl, ikinci ? ikinci.tur + ':' + ikinci.id : '');
    }
    function cekGoster() {
      var cek = hs && (hs.value === 'cek' || hs.value === 'senet');
      var kutu = $('.ff-cek', f);
      if (kutu) kutu.hidden = !cek;
      var os = $('[data-alan="odeme_sekli"]', f);
      if (os) os.closest('.alan').hidden = !!cek;
      if (cek) $('.ff-cek .alan-baslik', f).textContent = (hs.value === 'senet' ? 'Senet' : 'Çek') + ' bilgileri';
    }
    if (hs) hs.addEventListener('change', cekGoster);
    cekGoster();
    if (b.cari) {
      // açık bakiye tutarın yer tutucusunda önerilir
      var oneri = function (c) {
        var bk = c ? Number(c.bakiye) || 0 : 0;
        var acik = (tur === 'tahsilat' && bk > 0.004) || (tur === 'odeme' && bk < -0.004);
        tutarG.placeholder = acik ? 'Açık bakiye ' + para(Math.abs(bk)) : '0,00';
      };
      // listeden seçilen carinin ardından sıra tutarda
      secici = cariSecici($('.ff-cari', f), { cari: o.cari || null, degisti: function (c) { oneri(c); if (c && !m.kapali) { tutarG.focus(); tutarG.select(); } } });
      if (o.cari && o.cari.id) {
        // sayfadaki kart eski olabilir: bakiye taze okunur
        apiGet('/k/cari/' + o.cari.id).then(function (c) { if (!m.kapali) { secici.ayarla(c); oneri(c); } }).catch(function () { /* gösterilen ad kalır */ });
      }
      if (o.cari) setTimeout(function () { if (!m.kapali) { tutarG.focus(); } }, 0);
    }
  });
}

// Bir para hareketinin ayrıntısı: bilgileri, makbuzu, silinmesi (yönetici).
// Silindiyse true verir.
async function finansDetay(id) {
  var r;
  try { r = await apiGet('/finans/' + encodeURIComponent(id)); } catch (e) { if (e.kod !== 401) bildir(e.message, 'hata'); return false; }
  var b = FIN_BASLIK[r.tur] || { kisa: r.etiket };
  var yon = tahsilatYonu(r);
  var hesap = r.hesap_ad ? r.hesap_ad + (r.hedef_ad ? ' → ' + r.hedef_ad : '') : (r.hesap_tur === 'cek' ? 'Çek / senet portföyü' : '');
  var cek = r.cek_id ? [r.cek_tur === 'senet' ? 'Senet' : 'Çek', r.cek_no ? 'No ' + r.cek_no : '', r.cek_banka, r.cek_vade ? 'vade ' + tarihTR(r.cek_vade) : ''].filter(Boolean).join(' · ') : '';
  var govde = '<div class="fd-ust"><span class="rozet ' + (yon > 0 ? 'yesil' : yon < 0 ? 'kirmizi' : 'mavi') + '">' + esc(r.etiket) + '</span>' +
    '<span class="fd-tutar mono">' + esc(tl(r.tutar)) + '</span></div>' +
    _bilgiSatirlari([
      ['Tarih', tarihTR(r.tarih)],
      ['Cari', r.cari_id ? '<a href="#/cari/' + esc(r.cari_id) + '" data-fd-kapat>' + esc(r.cari_unvan || '') + '</a>' + (r.cari_kod ? ' <span class="soluk">' + esc(r.cari_kod) + '</span>' : '') : '', true],
      ['Hesap', hesap], ['Ödeme şekli', r.odeme_sekli], ['Çek / senet', cek],
      ['İlgili belge', r.belge_id ? '<a href="#/belge/' + esc(r.belge_id) + '" data-fd-kapat>' + esc(r.ilgili_belge_no || '') + '</a>' : '', true],
      ['Belge no', r.belge_no], ['Açıklama', r.aciklama], ['Kaydeden', [r.olusturan, tarihSaat(r.olusturma)].filter(Boolean).join(' · ')]
    ]);
  var silindi = false;
  return new Promise(function (coz) {
    var m = modal({
      baslik: (b.kisa || r.etiket) + ' ayrıntısı', govde: govde, boyut: 'dar',
      butonlar: [
        yonetici() ? { metin: 'Sil', sinif: 'tehlike fd-sil', kapat: false, tik: async function (mm) {
          var ad = r.etiket + ' ' + tl(r.tutar) + (r.cari_unvan ? ' — ' + r.cari_unvan : '') + ' (' + tarihTR(r.tarih) + ')';
          if (!await onayla('"' + ad + '" kaydı silinsin mi? Bakiyeler bu kayıt hiç yokmuş gibi yeniden hesaplanır.', { baslik: 'Para hareketini sil', evet: 'Sil' })) return false;
          await apiDel('/finans/' + r.id);
          bildir(r.etiket + ' silindi: ' + tl(r.tutar));
          silindi = true;
          mm.kapat();
        } } : null,
        { metin: 'Makbuz Yazdır', sinif: 'fd-makbuz', kapat: false, tik: function () { makbuzYazdir(r); } },
        { metin: 'Kapat', sinif: 'ana-btn' }
      ].filter(Boolean),
      odak: yonetici() ? 2 : 1,
      kapaninca: function () { coz(silindi); }
    });
    $$('[data-fd-kapat]', m.govde).forEach(function (a) { a.addEventListener('click', function () { m.kapat(); }); });
  });
}

// Para hareketi listesinin kolonları; o.cariYok cari sayfasında.
function _finansKolonlar(o) {
  o = o || {};
  return [
    { ad: 'tarih', baslik: 'Tarih', tur: 'tarih' },
    { ad: 'etiket', baslik: 'İşlem', html: function (r) {
      var y = tahsilatYonu(r);
      return '<span class="fin-tur ' + (y > 0 ? 'fin-gelen' : y < 0 ? 'fin-giden' : '') + '">' + esc((FIN_BASLIK[r.tur] || {}).ikon || '•') + '</span> ' + esc(r.etiket);
    } },
    o.cariYok ? null : { ad: 'cari_unvan', baslik: 'Cari' },
    { ad: 'hesap_ad', baslik: 'Hesap', html: function (r) {
      if (r.hesap_ad) return esc(r.hesap_ad) + (r.hedef_ad ? ' <span class="soluk">→</span> ' + esc(r.hedef_ad) : '');
      if (r.cek_id) return '<span class="rozet">' + esc(r.cek_tur === 'senet' ? 'Senet' : 'Çek') + (r.cek_no ? ' ' + esc(r.cek_no) : '') + '</span>';
      return '';
    }, csv: function (r) { return r.hesap_ad ? r.hesap_ad + (r.hedef_ad ? ' -> ' + r.hedef_ad : '') : (r.cek_no || ''); } },
    { ad: 'odeme_sekli', baslik: 'Şekil' },
    { ad: 'belge_no', baslik: 'Belge', html: function (r) { return esc(r.ilgili_belge_no || r.belge_no || ''); }, csv: function (r) { return r.ilgili_belge_no || r.belge_no || ''; } },
    { ad: 'aciklama', baslik: 'Açıklama', sinif: 'fin-aciklama' },
    { ad: 'tutar', baslik: 'Tutar', tur: 'para', toplam: !!o.toplam, html: function (r) {
      var y = tahsilatYonu(r);
      return '<span class="mono ' + (y > 0 ? 'alacak' : y < 0 ? 'borc' : '') + '">' + esc(para(r.tutar)) + '</span>';
    } }
  ].filter(Boolean);
}

var _FIN_CIPLER = [
  ['', 'Tümü'], ['tahsilat', 'Tahsilat'], ['odeme', 'Ödeme'], ['gelir,gider', 'Gelir / Gider'], ['virman', 'Virman'],
  ['borc_dekont,alacak_dekont', 'Dekont'], ['cek_tahsil,cek_odeme', 'Çek işlemi'], ['acilis', 'Açılış']
];

// Para hareketleri: türe, döneme, cariye ve metne göre; giren ve çıkan para.
// Adresten ?tur= ve ?cari= alır.
async function sayfaFinans(kap, p) {
  var sy = _sayfa(kap, p), el = sy.el, q = (p && p.q) || {};
  var kas = kasiyer();
  baslik(kas ? 'Tahsilatlar' : 'Para Hareketleri');
  el.innerHTML = '<div class="arac f-ikinci">' + (kas ? '' : '<div class="f-cipler"></div>') + '<span class="bosluk"></span><span class="k-eylemler f-yeni"></span></div>' +
    '<div class="arac">' +
    '<input type="search" class="ara f-ara" placeholder="Ara: cari, açıklama, no…">' +
    '<span class="f-tarih"></span>' +
    '<span class="f-cari-kap"><input type="search" class="f-cari" placeholder="Cari süz…"></span>' +
    '<span class="bosluk"></span><span class="k-eylemler">' +
    '<button type="button" class="btn f-csv" title="Listeyi CSV olarak indir">⇩ CSV</button>' +
    '<button type="button" class="btn f-yazdir" title="Listeyi yazdır">Yazdır</button></span></div>' +
    '<div class="f-ozet"></div><div class="kart"><div class="kart-govde sifir f-tablo"><div class="bos">Yükleniyor…</div></div></div>';
  var durum = { q: '', tur: _FIN_CIPLER.some(function (c) { return c[0] === q.tur; }) ? q.tur : '', cari: null, bas: '', bit: '' };
  var tf = tarihFiltre($('.f-tarih', el), { on: q.cari ? 'tum' : 'ay', degisti: function (d) { durum.bas = d.bas; durum.bit = d.bit; yukle(); } });
  Object.assign(durum, tf.deger());
  if (!kas) _cipler($('.f-cipler', el), _FIN_CIPLER, durum.tur, function (d) { durum.tur = d; yukle(); });
  var cariG = $('.f-cari', el);
  otoTamamla(cariG, {
    ara: function (s) { return apiGet('/k/cari', { q: s, limit: 15 }); },
    etiket: function (c) { return c.unvan; }, alt: function (c) { return c.kod; },
    sec: function (c) { durum.cari = c; cariG.value = c.unvan; yukle(); }
  });
  cariG.addEventListener('input', function () { if (!cariG.value.trim() && durum.cari) { durum.cari = null; yukle(); } });
  if (/^\d+$/.test(q.cari || '')) {
    durum.cari = { id: Number(q.cari) };
    apiGet('/k/cari/' + q.cari).then(function (c) { if (sy.gecerli()) { durum.cari = c; cariG.value = c.unvan; } }).catch(function () { /* süzgeç kimlikle çalışır */ });
  }
  // sık kullanılan iki işlem düğme, ötekiler tek bir seçim kutusunda
  var diger = {
    gelir: { tur: 'gelir' }, gider: { tur: 'gider' }, virman: { tur: 'virman' },
    dekont: { tur: 'borc_dekont', turlar: ['borc_dekont', 'alacak_dekont'] }, acilis: { tur: 'acilis' }
  };
  function yeni(d) {
    return async function () {
      var r = await finansFormu({ tur: d.tur, turlar: d.turlar, cari: durum.cari && durum.cari.unvan && FIN_BASLIK[d.tur].cari ? durum.cari : null });
      if (r && sy.gecerli()) yukle();
    };
  }
  _dugmeler($('.f-yeni', el), [
    { metin: '+ Tahsilat', sinif: 'ana-btn f-yeni-tahsilat', baslik: 'Tahsilat (F4)', tik: yeni({ tur: 'tahsilat' }) },
    kas ? null : { metin: '+ Ödeme', sinif: 'f-yeni-odeme', tik: yeni({ tur: 'odeme' }) }
  ]);
  if (!kas) {
    var ds = document.createElement('select');
    ds.className = 'f-diger';
    ds.title = 'Diğer para hareketleri';
    ds.innerHTML = '<option value="">+ Diğer işlem…</option><option value="gelir">Genel gelir</option><option value="gider">Genel gider</option>' +
      '<option value="virman">Virman (hesaplar arası)</option><option value="dekont">Borç / alacak dekontu</option><option value="acilis">Kasa / banka açılış bakiyesi</option>';
    ds.onchange = function () { var d = diger[ds.value]; ds.value = ''; if (d) yeni(d)(); };
    $('.f-yeni', el).appendChild(ds);
  }
  var t = null, sayac = 0;
  async function yukle() {
    var benim = ++sayac;
    var prm = { tur: kas ? 'tahsilat' : durum.tur, cari_id: durum.cari ? durum.cari.id : '', bas: durum.bas, bit: durum.bit, q: durum.q };
    try {
      // liste en yeni 5000 kaydı taşır; göstergeler sunucunun aynı süzgeçle
      // bütün kayıtlar üzerinden aldığı toplamlardır
      var yanit = await Promise.all([apiGet('/finans', prm), apiGet('/finans', Object.assign({ ozet: 1 }, prm))]);
      if (!sy.gecerli() || benim !== sayac) return;
      var l = yanit[0], oz = yanit[1] || {};
      var giren = r2(Number(oz.giren) || 0), cikan = r2(Number(oz.cikan) || 0), sayi = Number(oz.sayi) || 0;
      $('.f-ozet', el).innerHTML = '<div class="kpi">' + kpi('Kayıt', esc(sayi.toLocaleString('tr-TR')), sayi > l.length ? 'listede en yeni ' + l.length.toLocaleString('tr-TR') + ' kayıt' : '') +
        kpi('Kasa ve bankaya giren', '<span class="alacak">' + esc(tl(giren)) + '</span>', '', 'var(--ok)') +
        kpi('Kasa ve bankadan çıkan', '<span class="borc">' + esc(tl(cikan)) + '</span>', '', 'var(--err)') +
        kpi('Fark', '<span class="' + (giren - cikan < 0 ? 'kirmizi' : '') + '">' + esc(tl(r2(giren - cikan))) + '</span>', 'seçili dönemde', 'var(--info)') + '</div>';
      var tek = kas || (durum.tur && durum.tur.indexOf(',') < 0);
      var hic = !durum.q && !durum.cari && !durum.tur && !durum.bas && !durum.bit;
      t = tablo($('.f-tablo', el), {
        kolonlar: _finansKolonlar({ toplam: tek, cariYok: false }), satirlar: l, csv: 'para-hareketleri.csv',
        bos: hic ? { metin: kas ? 'Henüz tahsilat yok' : 'İlk tahsilatınızı kaydedin', dugme: '+ Tahsilat', tik: yeni({ tur: 'tahsilat' }) } : 'Bu süzgece uyan hareket yok',
        tik: async function (r) { if (await finansDetay(r.id) && sy.gecerli()) yukle(); }
      });
    } catch (e) { if (sy.gecerli()) _hataKutusu($('.f-tablo', el), e); }
  }
  ara($('.f-ara', el), function (v) { durum.q = v; yukle(); });
  $('.f-csv', el).onclick = function () { if (t) t.csv('para-hareketleri.csv'); };
  $('.f-yazdir', el).onclick = function () {
    if (!t) return;
    var l = t.satirlar();
    tabloYazdir(kas ? 'Tahsilatlar' : 'Para Hareketleri' + (durum.bas || durum.bit ? ' (' + tarihTR(durum.bas) + ' – ' + tarihTR(durum.bit) + ')' : ''), [
      { ad: 'tarih', baslik: 'Tarih', bicim: function (r) { return tarihTR(r.tarih); } }, { ad: 'etiket', baslik: 'İşlem' },
      { ad: 'cari_unvan', baslik: 'Cari' }, { ad: 'hesap_ad', baslik: 'Hesap' }, { ad: 'aciklama', baslik: 'Açıklama' },
      { ad: 'tutar', baslik: 'Tutar', sag: true, bicim: function (r) { return para(r.tutar); } }
    ], l);
  };
  yukle();
}

/* ---------- Çek ve senetler ---------- */

var _CEK_ISLEM = {
  tahsil: { metin: 'Tahsil et', sonuc: 'tahsil edildi', yon: 'alinan' },
  ciro: { metin: 'Ciro et', sonuc: 'ciro edildi', yon: 'alinan' },
  karsiliksiz: { metin: 'Karşılıksız', sonuc: 'karşılıksız olarak işlendi', yon: 'alinan' },
  iade: { metin: 'İade et', sonuc: 'iade edildi', yon: 'alinan' },
  ode: { metin: 'Öde', sonuc: 'ödendi', yon: 'verilen' }
};
function _cekAd(c) {
  return (c.no ? c.no + ' numaralı ' : '') + (c.tur === 'senet' ? 'senet' : 'çek');
}
// Vadeye kalan gün (geçmişse eksi).
function _vadeGun(c) { return Math.round((Date.parse(String(c.vade).slice(0, 10)) - Date.parse(bugun())) / 86400000); }

// Çek listesinin kolonları. o: {islemler (portföydekilere işlem düğmeleri)}.
function cekKolonlar(o) {
  o = o || {};
  return [
    { ad: 'vade', baslik: 'Vade', tur: 'tarih', html: function (r) {
      var g = _vadeGun(r), yakin = r.durum === 'portfoy' && g <= 7;
      return '<span class="nowrap' + (r.durum === 'portfoy' && g < 0 ? ' kirmizi kalin' : '') + '">' + esc(tarihTR(r.vade)) + '</span>' +
        (r.durum === 'portfoy' ? '<br><small class="' + (yakin ? (g < 0 ? 'kirmizi' : 'turuncu-y') : 'soluk') + '">' + esc(gunMetni(r.vade)) + '</small>' : '');
    } },
    { ad: 'tur', baslik: 'Tür', html: function (r) { return esc(r.tur === 'senet' ? 'Senet' : 'Çek') + ' <span class="rozet ' + (r.yon === 'alinan' ? 'mavi' : 'turuncu') + '">' + (r.yon === 'alinan' ? 'Alınan' : 'Verilen') + '</span>'; },
      csv: function (r) { return (r.tur === 'senet' ? 'Senet' : 'Çek') + ' ' + (r.yon === 'alinan' ? 'alınan' : 'verilen'); } },
    // banka ve şube numaranın altında; borçlu, carinin kendisi değilse carinin
    // altında: dar ekranda da satır kartına sığar, ad iki kez yazılmaz
    { ad: 'no', baslik: 'No / banka', html: function (r) {
      var bs = [r.banka, r.sube].filter(Boolean).join(' / ');
      return '<span class="mono nowrap">' + esc(r.no || '') + '</span>' + (bs ? '<br><small class="soluk">' + esc(bs) + '</small>' : '');
    }, csv: function (r) { return r.no || ''; } },
    { ad: 'banka', baslik: 'Banka / şube', yalnizCsv: true, csv: function (r) { return [r.banka, r.sube].filter(Boolean).join(' / '); } },
    { ad: 'cari_unvan', baslik: 'Cari', sinif: 'cek-cari', html: function (r) {
      return esc(r.cari_unvan || '') + (r.borclu && r.borclu !== r.cari_unvan ? '<br><small class="soluk">Borçlu: ' + esc(r.borclu) + '</small>' : '') +
        (r.ciro_unvan ? '<br><small class="soluk">Ciro: ' + esc(r.ciro_unvan) + '</small>' : '');
    }, csv: function (r) { return r.cari_unvan || ''; } },
    { ad: 'borclu', baslik: 'Borçlu', yalnizCsv: true, csv: function (r) { return r.borclu || ''; } },
    { ad: 'tutar', baslik: 'Tutar', tur: 'para', toplam: true },
    { ad: 'durum', baslik: 'Durum', html: function (r) { return cekDurum(r.durum); }, csv: function (r) { return (CEK_DURUM[r.durum] || [r.durum])[0]; } },
    o.islemler ? { ad: '_islem', baslik: '', sirala: false, csv: false, html: function (r) {
      if (r.durum !== 'portfoy') return '';
      return '<span class="cek-islemler">' + Object.keys(_CEK_ISLEM).filter(function (k) { return _CEK_ISLEM[k].yon === r.yon && (k === 'tahsil' || k === 'ode'); })
        .map(function (k) { return '<button type="button" class="btn mini" data-cek-islem="' + k + '" data-id="' + esc(r.id) + '">' + esc(_CEK_ISLEM[k].metin) + '</button>'; }).join('') + '</span>';
    } } : null
  ].filter(Boolean);
}

/* Bir çek ya da senet üzerinde işlem. islem verilmezse ayrıntı penceresi
 * portföydeki çekin yapılabilecek işlemlerini sunar; verilirse o işlemin
 * formu açılır. İşlem yapıldıysa true verir. */
async function cekIslem(c, islem) {
  if (!islem) {
    var secilen = null;
    var dugmeler = c.durum === 'portfoy' ? Object.keys(_CEK_ISLEM).filter(function (k) { return _CEK_ISLEM[k].yon === c.yon; }).map(function (k) {
      return { metin: _CEK_ISLEM[k].metin, sinif: (k === 'tahsil' || k === 'ode' ? 'ana-btn ' : '') + 'ci-' + k, tik: function () { secilen = k; } };
    }) : [];
    var g = _bilgiSatirlari([
      ['Durum', cekDurum(c.durum), true], ['Tür', (c.tur === 'senet' ? 'Senet' : 'Çek') + ' · ' + (c.yon === 'alinan' ? 'alınan' : 'verilen')],
      ['Numara', c.no], ['Vade', tarihTR(c.vade) + (c.durum === 'portfoy' ? ' (' + gunMetni(c.vade) + ')' : '')], ['Tutar', '<b class="mono">' + esc(tl(c.tutar)) + '</b>', true],
      ['Banka / şube', [c.banka, c.sube].filter(Boolean).join(' / ')], ['Borçlu', c.borclu], ['Cari', c.cari_unvan], ['Ciro edilen', c.ciro_unvan], ['Açıklama', c.aciklama]
    ]);
    await new Promise(function (coz) {
      modal({ baslik: (c.tur === 'senet' ? 'Senet' : 'Çek') + (c.no ? ' ' + c.no : ''), boyut: 'dar', govde: g,
        butonlar: dugmeler.concat([{ metin: 'Kapat' }]), odak: dugmeler.length, kapaninca: coz });
    });
    return secilen ? cekIslem(c, secilen) : false;
  }
  var bilgi = _CEK_ISLEM[islem];
  if (!bilgi) return false;
  var hl = [];
  if (islem === 'tahsil' || islem === 'ode') {
    try { hl = await hesaplar(); } catch (e) { if (e.kod !== 401) bildir(e.message, 'hata'); return false; }
    if (!hl.length) { bildir('Önce bir kasa ya da banka hesabı ekleyin', 'hata'); return false; }
  }
  var alanlar = [
    { ad: 'tarih', etiket: 'İşlem tarihi', tur: 'tarih', zorunlu: true },
    islem === 'tahsil' || islem === 'ode' ? { ad: 'hesap', etiket: islem === 'tahsil' ? 'Tahsil edilen hesap' : 'Ödendiği hesap', tur: 'secim', secenekler: [] } : null,
    { ad: 'aciklama', etiket: 'Açıklama', genis: true, yerTutucu: _cekAd(c) }
  ].filter(Boolean);
  var uyari = {
    tahsil: 'Çekin tutarı seçilen hesaba giriş olarak yazılır.',
    ode: 'Çekin tutarı seçilen hesaptan çıkış olarak yazılır.',
    ciro: 'Çek seçilen cariye verilir; o carinin hesabına ödeme olarak işlenir.',
    karsiliksiz: 'Çek karşılıksız çıktı: tutarı ' + (c.cari_unvan || 'carinin') + ' hesabına yeniden borç yazılır.',
    iade: 'Çek geri verilir: tutarı ' + (c.cari_unvan || 'carinin') + ' hesabına yeniden borç yazılır.'
  }[islem];
  var ust = '<div class="bilgi ci-ozet"><b>' + esc(_cekAd(c).replace(/^./, function (x) { return x.toLocaleUpperCase('tr-TR'); })) + '</b> · ' + esc(tl(c.tutar)) +
    ' · vade ' + esc(tarihTR(c.vade)) + '<br>' + esc(uyari) + '</div>' +
    (islem === 'ciro' ? '<div class="alan ci-cari-alan" style="margin-bottom:12px"><label>Ciro edilecek cari <b class="zorunlu">*</b></label><div class="ci-cari"></div></div>' : '');
  var secici = null;
  var r = await formModal({
    baslik: (c.tur === 'senet' ? 'Senet' : 'Çek') + ': ' + bilgi.metin, alanlar: alanlar, deger: { tarih: bugun() }, ust: ust, boyut: 'dar', sinif: 'tek',
    kaydetMetin: bilgi.metin,
    acilinca: function (m) {
      var hs = $('[data-alan="hesap"]', m.govde);
      if (hs) hs.innerHTML = hesapSec(hl, hl[0].tur + ':' + hl[0].id);
      if (islem === 'ciro') {
        secici = cariSecici($('.ci-cari', m.govde), {});
        setTimeout(function () { secici.odak(); }, 0);
      }
    },
    kaydet: async function (v) {
      var g = { islem: islem, tarih: v.tarih, aciklama: v.aciklama };
      if (v.hesap) Object.assign(g, hesapCoz(v.hesap));
      if (islem === 'ciro') {
        var k = secici.cari();
        if (!k) { secici.odak(); throw new Error('Lütfen bir cari seçin'); }
        g.cari_id = k.id;
      }
      await apiPost('/cek/' + c.id + '/islem', g);
      var ad = _cekAd(c);
      bildir(ad.replace(/^./, function (x) { return x.toLocaleUpperCase('tr-TR'); }) + ' ' + bilgi.sonuc + ': ' + tl(c.tutar));
      return true;
    }
  });
  return !!r;
}

var _CEK_DURUMLAR = [['portfoy', 'Portföyde'], ['', 'Tümü'], ['tahsil', 'Tahsil edilen'], ['ciro', 'Ciro edilen'], ['odendi', 'Ödenen'], ['karsiliksiz', 'Karşılıksız'], ['iade', 'İade edilen']];

// Çek ve senet portföyü: duruma, yöne, türe ve vadeye göre; vadesi geçen
// ve yaklaşanlar işaretli; satıra tıklayınca ayrıntı ve işlemler.
async function sayfaCekler(kap, p) {
  var sy = _sayfa(kap, p), el = sy.el;
  baslik('Çek ve Senetler');
  el.innerHTML = '<div class="c-ozet"></div><div class="arac">' +
    '<div class="c-durum"></div><span class="bosluk"></span><span class="k-eylemler">' +
    '<button type="button" class="btn ana-btn c-al">+ Çek / Senet Al</button><button type="button" class="btn c-ver">+ Çek / Senet Ver</button>' +
    '<button type="button" class="btn c-csv">⇩ CSV</button></span></div>' +
    '<div class="arac"><div class="c-yon"></div><select class="c-tur" title="Tür" style="width:auto"><option value="">Çek ve senet</option><option value="cek">Yalnız çek</option><option value="senet">Yalnız senet</option></select>' +
    '<select class="c-vade" title="Vade" style="width:auto"><option value="">Bütün vadeler</option><option value="0">Vadesi gelmiş</option><option value="7">7 gün içinde</option><option value="30">30 gün içinde</option></select></div>' +
    '<div class="kart"><div class="kart-govde sifir c-tablo"><div class="bos">Yükleniyor…</div></div></div>';
  var durum = { durum: 'portfoy', yon: '', tur: '', vade: '' };
  _cipler($('.c-durum', el), _CEK_DURUMLAR, durum.durum, function (d) { durum.durum = d; yukle(); });
  _cipler($('.c-yon', el), [['', 'Alınan ve verilen'], ['alinan', 'Alınan'], ['verilen', 'Verilen']], '', function (d) { durum.yon = d; yukle(); });
  $('.c-tur', el).onchange = function (e) { durum.tur = e.target.value; yukle(); };
  $('.c-vade', el).onchange = function (e) { durum.vade = e.target.value; yukle(); };
  var t = null, sayac = 0;
  async function islemYap(c, islem) { if (await cekIslem(c, islem) && sy.gecerli()) { yukle(); ozet(); } }
  async function yeni(tur) {
    var r = await finansFormu({ tur: tur, hesap: 'cek' });
    if (r && sy.gecerli()) { yukle(); ozet(); }
  }
  $('.c-al', el).onclick = function () { yeni('tahsilat'); };
  $('.c-ver', el).onclick = function () { yeni('odeme'); };
  $('.c-csv', el).onclick = function () { if (t) t.csv('cek-senet.csv'); };
  async function ozet() {
    try {
      var l = await apiGet('/cek', { durum: 'portfoy' });
      if (!sy.gecerli()) return;
      var top = function (f) { return r2(l.filter(f).reduce(function (s, c) { return s + (Number(c.tutar) || 0); }, 0)); };
      var gecmis = l.filter(function (c) { return _vadeGun(c) < 0; }), hafta = l.filter(function (c) { var g = _vadeGun(c); return g >= 0 && g <= 7; });
      $('.c-ozet', el).innerHTML = '<div class="kpi">' +
        kpi('Portföydeki alınan', esc(tl(top(function (c) { return c.yon === 'alinan'; }))), l.filter(function (c) { return c.yon === 'alinan'; }).length + ' adet', 'var(--info)') +
        kpi('Verilen, ödenecek', esc(tl(top(function (c) { return c.yon === 'verilen'; }))), l.filter(function (c) { return c.yon === 'verilen'; }).length + ' adet', 'var(--turuncu)') +
        kpi('7 gün içinde vadesi gelen', esc(tl(top(function (c) { var g = _vadeGun(c); return g >= 0 && g <= 7; }))), hafta.length + ' adet', 'var(--warn)') +
        kpi('Vadesi geçmiş', '<span class="' + (gecmis.length ? 'kirmizi' : '') + '">' + esc(tl(top(function (c) { return _vadeGun(c) < 0; }))) + '</span>', gecmis.length + ' adet', 'var(--err)') + '</div>';
    } catch (e) { /* liste kendi hatasını gösterir */ }
  }
  async function yukle() {
    var benim = ++sayac;
    var prm = { durum: durum.durum, yon: durum.yon, tur: durum.tur, vade_bit: durum.vade === '' ? '' : gunEkle(bugun(), Number(durum.vade)) };
    try {
      var l = await apiGet('/cek', prm);
      if (!sy.gecerli() || benim !== sayac) return;
      var hic = durum.durum === 'portfoy' && !durum.yon && !durum.tur && !durum.vade;
      t = tablo($('.c-tablo', el), {
        kolonlar: cekKolonlar({ islemler: true }), satirlar: l, csv: 'cek-senet.csv',
        satirSinif: function (r) { if (r.durum !== 'portfoy') return ''; var g = _vadeGun(r); return g < 0 ? 'cek-gecmis' : (g <= 7 ? 'cek-yakin' : ''); },
        bos: hic ? { metin: 'Portföyde çek ya da senet yok', dugme: '+ Çek / Senet Al', tik: function () { yeni('tahsilat'); } } : 'Bu süzgece uyan çek ya da senet yok',
        tik: function (r) { islemYap(r); }
      });
      $$('[data-cek-islem]', $('.c-tablo', el)).forEach(function (b) {
        b.onclick = function (e) {
          e.stopPropagation();
          var c = l.find(function (x) { return String(x.id) === b.dataset.id; });
          if (c) islemYap(c, b.dataset.cekIslem);
        };
      });
    } catch (e) { if (sy.gecerli()) _hataKutusu($('.c-tablo', el), e); }
  }
  ozet();
  yukle();
}

/* ---------- Stok hareketleri ve sayım ---------- */

// Elle girilen stok hareketleri ve sayımın etiketleri; sayım sunucuda fark
// olarak "sayim_fazla" ya da "sayim_eksik" yazılır.
var STOK_HAR = {
  giris: 'Stok Girişi', cikis: 'Stok Çıkışı', fire: 'Fire', devir: 'Devir / Açılış',
  sayim: 'Sayım', sayim_fazla: 'Sayım Fazlası', sayim_eksik: 'Sayım Eksiği'
};
var _STOK_GIREN = { giris: 1, devir: 1, sayim_fazla: 1 };

/* Stok hareketi formu: tur 'giris' | 'cikis' | 'fire' | 'devir' (türü formda
 * değiştirilebilir) ya da 'sayim' (sayım ekranı: beklenen miktar ve sayılanla
 * farkı canlı gösterilir, farkı sunucu yazar). Kaydedildiyse {id} verir. */
async function stokHareketFormu(stok, tur) {
  tur = STOK_HAR[tur] ? tur : 'giris';
  var sayim = tur === 'sayim';
  var s;
  try { s = await apiGet('/k/stok/' + stok.id); } catch (e) { if (e.kod !== 401) bildir(e.message, 'hata'); return null; }
  var birim = s.birim || '';
  var alanlar = [
    sayim ? null : { ad: 'tur', etiket: 'Hareket', tur: 'secim', secenekler: ['giris', 'cikis', 'fire', 'devir'].map(function (k) { return [k, STOK_HAR[k]]; }) },
    { ad: 'tarih', etiket: sayim ? 'Sayım tarihi' : 'Tarih', tur: 'tarih', zorunlu: true },
    { ad: 'miktar', etiket: (sayim ? 'Sayılan miktar' : 'Miktar') + (birim ? ' (' + birim + ')' : ''), tur: 'sayi', zorunlu: true },
    sayim ? null : { ad: 'fiyat', etiket: 'Birim fiyat', tur: 'para', yerTutucu: '0,00' },
    { ad: 'belge_no', etiket: 'Belge no', en: 40 },
    { ad: 'aciklama', etiket: 'Açıklama', genis: true, en: 300 }
  ].filter(Boolean);
  var mevcut = Number(s.miktar) || 0;
  var ust = '<div class="sh-bas"><div><div class="kalin">' + esc(s.ad) + '</div><div class="soluk">' + esc([s.kod, s.barkod].filter(Boolean).join(' · ')) + '</div></div>' +
    '<div class="sh-mevcut"><small>' + (sayim ? 'Beklenen (kayıtlı) miktar' : 'Mevcut miktar') + '</small><b class="mono">' + esc(miktar(mevcut)) + ' ' + esc(birim) + '</b></div></div>' +
    (sayim ? '<div class="sh-fark bilgi">Sayılan miktarı yazın; fark sayım fazlası ya da eksiği olarak kaydedilir.</div>' : '');
  return formModal({
    baslik: sayim ? 'Stok Sayımı' : 'Stok Hareketi', alanlar: alanlar, deger: { tur: tur, tarih: bugun() }, ust: ust, boyut: 'dar', sinif: 'tek',
    kaydetMetin: sayim ? 'Sayımı Kaydet' : 'Kaydet',
    acilinca: function (m) {
      if (!sayim) return;
      var g = $('[data-alan="miktar"]', m.govde), kutu = $('.sh-fark', m.govde);
      var goster = function () {
        var v = g.value.trim(), n;
        if (!v) { kutu.className = 'sh-fark bilgi'; kutu.textContent = 'Sayılan miktarı yazın; fark sayım fazlası ya da eksiği olarak kaydedilir.'; return; }
        try { n = sayi(v); } catch (e) { kutu.className = 'sh-fark uyari'; kutu.textContent = e.message; return; }
        var fark = Math.round((n - mevcut) * 1000) / 1000;
        if (n < 0) { kutu.className = 'sh-fark uyari'; kutu.textContent = 'Sayım miktarı negatif olamaz'; }
        else if (fark === 0) { kutu.className = 'sh-fark uyari'; kutu.textContent = 'Sayılan miktar kayıtlı miktarla aynı; düzeltme gerekmiyor.'; }
        else { kutu.className = 'sh-fark bilgi'; kutu.textContent = 'Fark: ' + (fark > 0 ? '+' : '−') + miktar(Math.abs(fark)) + ' ' + birim + ' → ' + (fark > 0 ? STOK_HAR.sayim_fazla : STOK_HAR.sayim_eksik) + ' olarak yazılacak'; }
      };
      g.addEventListener('input', goster);
    },
    kaydet: async function (v) {
      var g = { stok_id: s.id, tur: sayim ? 'sayim' : v.tur, tarih: v.tarih, miktar: v.miktar, belge_no: v.belge_no, aciklama: v.aciklama };
      if (!sayim) g.fiyat = v.fiyat;
      var r = await apiPost('/stokhareket', g);
      if (sayim) {
        var fark = Math.round((v.miktar - mevcut) * 1000) / 1000;
        bildir(s.ad + ': sayım kaydedildi, ' + (fark > 0 ? STOK_HAR.sayim_fazla.toLocaleLowerCase('tr-TR') + ' +' : STOK_HAR.sayim_eksik.toLocaleLowerCase('tr-TR') + ' −') + miktar(Math.abs(fark)) + ' ' + birim);
      } else bildir(s.ad + ': ' + STOK_HAR[v.tur] + ' ' + miktar(v.miktar) + ' ' + birim + ' kaydedildi');
      return r;
    }
  });
}

// Stok kartının elle girilen hareketleri; yönetici siler. Tabloyu verir.
async function _stokHareketleri(kutu, s, yenile) {
  try {
    var l = await apiGet('/stokhareket', { stok_id: s.id });
    if (!document.contains(kutu)) return null;
    var t = tablo(kutu, {
      kolonlar: [
        { ad: 'tarih', baslik: 'Tarih', tur: 'tarih' },
        { ad: 'etiket', baslik: 'Hareket', html: function (r) { return '<span class="rozet ' + (_STOK_GIREN[r.tur] ? 'yesil' : 'kirmizi') + '">' + esc(r.etiket) + '</span>'; } },
        { ad: 'miktar', baslik: 'Miktar', tur: 'miktar', html: function (r) { return '<span class="mono ' + (_STOK_GIREN[r.tur] ? 'alacak' : 'borc') + '">' + (_STOK_GIREN[r.tur] ? '+' : '−') + esc(miktar(r.miktar)) + '</span>'; } },
        { ad: 'fiyat', baslik: 'Fiyat', tur: 'para' },
        { ad: 'belge_no', baslik: 'Belge no' },
        { ad: 'aciklama', baslik: 'Açıklama' },
        yonetici() ? { ad: '_sil', baslik: '', sirala: false, csv: false, html: function (r) { return '<button type="button" class="btn mini sh-sil" data-id="' + esc(r.id) + '" title="Hareketi sil">✕</button>'; } } : null
      ].filter(Boolean),
      satirlar: l, csv: 'stok-' + (s.kod || s.id) + '-hareketler.csv', bos: 'Elle girilmiş stok hareketi yok'
    });
    $$('.sh-sil', kutu).forEach(function (b) {
      b.onclick = async function () {
        var r = l.find(function (x) { return String(x.id) === b.dataset.id; });
        if (!r || !await onayla('"' + r.etiket + ' ' + miktar(r.miktar) + ' ' + (s.birim || '') + ' (' + tarihTR(r.tarih) + ')" hareketi silinsin mi? Stok miktarı buna göre değişir.', { baslik: 'Stok hareketini sil', evet: 'Sil' })) return;
        if (await dene(function () { return apiDel('/stokhareket/' + r.id); }, r.etiket + ' silindi')) yenile();
      };
    });
    return t;
  } catch (e) { if (document.contains(kutu)) _hataKutusu(kutu, e); return null; }
}

/* ---------- Hızlı satış ---------- */

// Sepet sayfalar arasında gezilince kaybolmasın diye burada tutulur.
var _POS = { sepet: [], cari: null, son: null };

// Hızlı satış: barkod ya da ad ile arama, ürün ızgarası, miktarı değişen
// sepet, nakit, kart ya da veresiye; satıştan sonra 80 mm fiş. Okuyucunun
// rakamları ve Enter bir okutmadır: ürün sepete girer, odak aramada kalır.
// "3*8690..." üç adet ekler. F8 nakit, F9 kart, F10 veresiye.
async function sayfaPos(kap, p) {
  var sy = _sayfa(kap, p), el = sy.el;
  baslik('Hızlı Satış');
  el.innerHTML = '<div class="pos">' +
    '<div class="pos-sol"><div class="pos-arac"><input type="search" class="pos-ara" placeholder="Barkod okutun ya da ürün adı yazın" autocomplete="off">' +
    '<div class="soluk pos-ipucu">Enter sepete ekler · 3*barkod üç adet ekler · F8 Nakit · F9 Kart · F10 Veresiye</div></div>' +
    '<div class="pos-urunler"><div class="bos">Yükleniyor…</div></div></div>' +
    '<div class="pos-sepet"><div class="pos-bas"><h3>Sepet</h3><span class="pos-adet soluk"></span>' +
    '<label class="pos-fis-oto" title="Satıştan sonra fiş yazdır"><input type="checkbox"> <span>🧾 Fiş</span></label>' +
    '<button type="button" class="btn mini pos-bosalt">Boşalt</button></div>' +
    '<div class="pos-cari"></div><div class="pos-satirlar"></div>' +
    '<div class="pos-alt"><div class="pos-toplam-satir"><span>Toplam</span><span class="pos-toplam">0,00 ₺</span></div>' +
    '<div class="pos-alinan"><label for="posAlinan">Alınan</label><input type="text" id="posAlinan" inputmode="decimal" class="sag mono pos-alinan-g" data-bicim="para" placeholder="0,00"><span class="pos-ustu mono"></span></div>' +
    '<div class="pos-hesap"></div>' +
    '<div class="pos-odeme"><button type="button" class="btn ana-btn pos-nakit" data-odeme="nakit">💵 Nakit<small>F8</small></button>' +
    '<button type="button" class="btn pos-kart" data-odeme="kart">💳 Kart<small>F9</small></button>' +
    '<button type="button" class="btn pos-veresiye" data-odeme="veresiye">📒 Veresiye<small>F10</small></button></div>' +
    '<div class="pos-son"></div></div></div></div>';
  var araG = $('.pos-ara', el), urunler = $('.pos-urunler', el), satirKap = $('.pos-satirlar', el);
  var satiyor = false, hl = [];
  var kdvVars = S.firma && S.firma.varsayilan_kdv !== undefined && S.firma.varsayilan_kdv !== null ? Number(S.firma.varsayilan_kdv) : 20;

  var secici = cariSecici($('.pos-cari', el), { cari: _POS.cari, tur: 'musteri', yerTutucu: 'Müşteri (boşsa Perakende Müşteri)', degisti: function (c) { _POS.cari = c; if (c) aramaya(); } });

  // kasa ve banka seçimi: birden çoksa seçtirilir, seçim bu bilgisayarda saklanır
  hesaplar().then(function (l) {
    if (!sy.gecerli()) return;
    hl = l;
    var kasa = l.filter(function (h) { return h.tur === 'kasa'; }), banka = l.filter(function (h) { return h.tur === 'banka'; });
    var h = '';
    var sec = function (ad, etiket, liste_, sakli) {
      if (liste_.length < 2) return '';
      return '<label>' + esc(etiket) + '<select class="pos-' + ad + '">' + liste_.map(function (x) {
        return '<option value="' + esc(x.id) + '"' + (String(x.id) === String(sakli) ? ' selected' : '') + '>' + esc(x.ad) + '</option>'; }).join('') + '</select></label>';
    };
    h += sec('kasa', 'Kasa', kasa, lsAl('pv_pos_kasa', S.firma && S.firma.varsayilan_kasa_id));
    h += sec('banka', 'Kart bankası', banka, lsAl('pv_pos_banka', ''));
    $('.pos-hesap', el).innerHTML = h;
    $$('.pos-hesap select', el).forEach(function (s) { s.onchange = function () { lsYaz(s.classList.contains('pos-kasa') ? 'pv_pos_kasa' : 'pv_pos_banka', s.value); }; });
  }).catch(function () { /* satışta sunucu varsayılan kasayı kullanır */ });

  function stokFiyat(s) { return Number(s.satis_fiyat) || 0; }
  function urunCiz(l) {
    if (!l.length) { urunler.innerHTML = '<div class="bos">Ürün bulunamadı</div>'; return; }
    urunler.innerHTML = l.map(function (s, i) {
      var m = Number(s.miktar) || 0;
      return '<button type="button" class="pos-urun" data-i="' + i + '" title="' + esc(s.ad) + '"><span class="pu-ad">' + esc(s.ad) + '</span>' +
        '<span class="pu-fiyat mono">' + esc(tl(stokFiyat(s))) + '</span>' +
        '<span class="pu-alt soluk">' + esc(s.kod || '') + ' · <span class="' + (m <= 0 ? 'kirmizi' : '') + '">' + esc(miktar(m)) + ' ' + esc(s.birim || '') + '</span></span></button>';
    }).join('');
    $$('.pos-urun', urunler).forEach(function (b) { b.onclick = function () { ekle(l[Number(b.dataset.i)], 1); aramaya(); }; });
  }
  var urunSayac = 0, gorunen = [];
  async function urunYukle(q) {
    var benim = ++urunSayac;
    try {
      var l = await apiGet('/k/stok', { q: q, aktif: 1, limit: 60 });
      if (!sy.gecerli() || benim !== urunSayac) return;
      gorunen = l;
      urunCiz(l);
    } catch (e) { if (sy.gecerli()) _hataKutusu(urunler, e); }
  }

  function ekle(s, adet) {
    var var_ = _POS.sepet.find(function (x) { return Number(x.stok_id) === Number(s.id); });
    if (var_) var_.miktar = Math.round((var_.miktar + adet) * 1000) / 1000;
    else _POS.sepet.push({ stok_id: s.id, aciklama: s.ad, birim: s.birim || 'Adet', fiyat: stokFiyat(s), kdv_oran: s.kdv !== undefined && s.kdv !== null ? Number(s.kdv) : kdvVars, miktar: adet });
    _POS.vurgu = s.id;
    sepetCiz();
  }
  function hesap() {
    var l = _POS.sepet.map(function (x) { return { stok_id: x.stok_id, aciklama: x.aciklama, miktar: x.miktar, birim: x.birim, fiyat: x.fiyat, iskonto_oran: 0, kdv_oran: x.kdv_oran }; });
    return { satirlar: l, t: belgeHesapla(l, 1, 0, 10) };
  }
  function ustuGoster(toplam) {
    var g = $('.pos-alinan-g', el), u = $('.pos-ustu', el), v = g.value.trim(), n = 0;
    if (!v) { u.textContent = ''; return; }
    try { n = sayi(v); } catch (e) { u.textContent = e.message; u.className = 'pos-ustu kirmizi'; return; }
    var fark = r2(n - toplam);
    u.className = 'pos-ustu mono ' + (fark < 0 ? 'kirmizi' : 'yesil');
    u.textContent = fark < 0 ? 'Eksik ' + tl(-fark) : 'Para üstü ' + tl(fark);
  }
  function sepetCiz() {
    var h = hesap(), adet = 0;
    _POS.sepet.forEach(function (x) { adet += x.miktar; });
    $('.pos-adet', el).textContent = _POS.sepet.length ? _POS.sepet.length + ' kalem · ' + miktar(adet) + ' adet' : '';
    if (!_POS.sepet.length) satirKap.innerHTML = '<div class="bos"><div class="bos-ikon">🛒</div>Barkod okutun ya da ürüne tıklayın</div>';
    else {
      satirKap.innerHTML = _POS.sepet.map(function (x, i) {
        var brut = paraYuvarla(h.satirlar[i].tutar + h.satirlar[i].kdv_tutar);
        return '<div class="pos-satir' + (Number(x.stok_id) === Number(_POS.vurgu) ? ' vurgu' : '') + '" data-i="' + i + '"><div class="ps-ad">' + esc(x.aciklama) +
          '<small class="soluk">' + esc(tl(x.fiyat)) + ' / ' + esc(x.birim) + '</small></div>' +
          '<div class="ps-miktar"><button type="button" class="btn mini ps-eksi" title="Bir azalt">−</button>' +
          '<input type="text" class="ps-m sag mono" inputmode="decimal" data-bicim="sayi" value="' + esc(sayiYaz(x.miktar)) + '" aria-label="Miktar">' +
          '<button type="button" class="btn mini ps-arti" title="Bir artır">+</button></div>' +
          '<div class="ps-tutar mono">' + esc(para(brut)) + '</div><button type="button" class="btn mini ps-sil" title="Sepetten çıkar">✕</button></div>';
      }).join('');
      var v = $('.pos-satir.vurgu', satirKap);
      if (v) v.scrollIntoView({ block: 'nearest' });
    }
    $('.pos-toplam', el).textContent = tl(h.t.odenecek);
    ustuGoster(h.t.odenecek);
    $$('.pos-odeme .btn', el).forEach(function (b) { b.disabled = !_POS.sepet.length || satiyor; });
  }
  satirKap.addEventListener('click', function (e) {
    var sat = e.target.closest('.pos-satir');
    if (!sat) return;
    var i = Number(sat.dataset.i), x = _POS.sepet[i];
    if (e.target.closest('.ps-arti')) { x.miktar = Math.round((x.miktar + 1) * 1000) / 1000; _POS.vurgu = x.stok_id; sepetCiz(); aramaya(); }
    else if (e.target.closest('.ps-eksi')) { if (x.miktar > 1) { x.miktar = Math.round((x.miktar - 1) * 1000) / 1000; _POS.vurgu = x.stok_id; } else _POS.sepet.splice(i, 1); sepetCiz(); aramaya(); }
    else if (e.target.closest('.ps-sil')) { _POS.sepet.splice(i, 1); sepetCiz(); aramaya(); }
  });
  satirKap.addEventListener('change', function (e) {
    if (!e.target.classList.contains('ps-m')) return;
    var i = Number(e.target.closest('.pos-satir').dataset.i), n;
    try { n = sayi(e.target.value); } catch (h) { bildir(h.message, 'hata'); sepetCiz(); return; }
    if (!(n > 0)) _POS.sepet.splice(i, 1); else _POS.sepet[i].miktar = n;
    sepetCiz();
  });
  satirKap.addEventListener('keydown', function (e) { if (e.key === 'Enter' && e.target.classList.contains('ps-m')) { e.preventDefault(); e.target.blur(); araG.focus(); } });
  $('.pos-alinan-g', el).addEventListener('input', function () { ustuGoster(hesap().t.odenecek); });
  $('.pos-bosalt', el).onclick = async function () {
    if (!_POS.sepet.length) return;
    var evet = await onayla('Sepetteki ' + _POS.sepet.length + ' kalem çıkarılsın mı?', { baslik: 'Sepeti boşalt', evet: 'Boşalt' });
    if (!sy.gecerli()) return;
    if (evet) { _POS.sepet = []; sepetCiz(); }
    aramaya();
  };

  // okutma ya da arama metni ve Enter
  var okutuluyor = false;
  araG.addEventListener('keydown', function (e) {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    okut();
  });
  async function okut() {
    var v = araG.value.trim();
    if (!v || okutuluyor) return;
    var adet = 1, m = /^(\d+(?:[.,]\d+)?)\s*[*xX×]\s*(.+)$/.exec(v);
    if (m) { adet = sayi(m[1]); v = m[2].trim(); }
    if (!(adet > 0)) { bildir('Miktar sıfırdan büyük olmalı', 'hata'); return; }
    okutuluyor = true;
    try {
      var l = await apiGet('/k/stok', { barkod: v, aktif: 1 });
      if (!sy.gecerli()) return;
      if (!l.length) {
        // barkod değilse: aramada tek ürün kaldıysa o eklenir
        var a = await apiGet('/k/stok', { q: v, aktif: 1, limit: 2 });
        if (!sy.gecerli()) return;
        if (a.length === 1) l = a;
      }
      if (l.length) { araG.value = ''; ekle(l[0], adet); urunYukle(''); }
      else { bildir('Bu barkod ya da adla ürün bulunamadı: ' + v, 'hata'); araG.select(); }
    } catch (h) { bildir(h.message, 'hata'); } finally { okutuluyor = false; araG.focus(); }
  }
  ara(araG, function (v) { if (!/^\d{6,}$/.test(v)) urunYukle(v); }, 200);

  async function sat(odeme) {
    if (satiyor || !_POS.sepet.length) return;
    _girdiBicimle(document.activeElement);
    var c = secici.cari();
    if (odeme === 'veresiye' && !c) { bildir('Veresiye satış için bir müşteri seçin', 'hata'); secici.odak(); return; }
    var h = hesap(), g = { odeme: odeme, satirlar: h.satirlar };
    if (c) g.cari_id = c.id;
    var ks = $('.pos-kasa', el), bs = $('.pos-banka', el);
    if (odeme === 'nakit' && ks) g.kasa_id = Number(ks.value);
    if (odeme === 'kart') {
      var banka = hl.filter(function (x) { return x.tur === 'banka'; });
      if (!banka.length) { bildir('Kartla satış için önce bir banka hesabı ekleyin', 'hata'); aramaya(); return; }
      g.banka_id = bs ? Number(bs.value) : banka[0].id;
    }
    var alinanG = $('.pos-alinan-g', el), alinan = 0;
    try { alinan = alinanG.value.trim() ? sayi(alinanG.value) : 0; } catch (e) { alinan = 0; }
    if (odeme === 'nakit' && alinan > 0 && alinan < h.t.odenecek) { bildir('Alınan tutar toplamdan az: ' + tl(r2(h.t.odenecek - alinan)) + ' eksik', 'hata'); alinanG.focus(); return; }
    satiyor = true;
    var dugme = $('.pos-odeme [data-odeme="' + odeme + '"]', el);
    $$('.pos-odeme .btn', el).forEach(function (b) { b.disabled = true; });
    dugme.classList.add('mesgul');
    try {
      var r = await apiPost('/pos', g);
      var odemeAd = { nakit: 'Nakit', kart: 'Kredi Kartı', veresiye: 'Veresiye' }[odeme];
      _POS.son = { id: r.id, no: r.no, toplam: r.toplam, odeme: odemeAd, alinan: odeme === 'nakit' ? alinan : 0 };
      _POS.sepet = []; _POS.cari = null; _POS.vurgu = null;
      bildir(r.no + ' kaydedildi: ' + tl(r.toplam) + ' (' + odemeAd + ')');
      if (!sy.gecerli()) return;
      secici.ayarla(null);
      alinanG.value = '';
      sonCiz();
      if (lsAl('pv_pos_fis', '1') === '1') fisBas();
    } catch (e) {
      bildir(e.message, 'hata');
    } finally {
      satiyor = false;
      dugme.classList.remove('mesgul');
      if (sy.gecerli()) { sepetCiz(); araG.focus(); }
    }
  }
  async function fisBas() {
    var s = _POS.son;
    if (!s) return;
    try { fisYazdir(await apiGet('/belge/' + s.id), { odeme: s.odeme, alinan: s.alinan }); } catch (e) { bildir(e.message, 'hata'); } finally { aramaya(); }
  }
  function sonCiz() {
    var s = _POS.son, k = $('.pos-son', el);
    k.innerHTML = s ? '<div class="pos-son-bilgi"><span>Son satış <a href="#/belge/' + esc(s.id) + '">' + esc(s.no) + '</a> · <b class="mono">' + esc(tl(s.toplam)) + '</b> · ' + esc(s.odeme) + '</span>' +
      '<button type="button" class="btn mini pos-fis">🧾 Fişi yazdır</button></div>' : '';
    var b = $('.pos-fis', k);
    if (b) b.onclick = fisBas;
  }
  var otoK = $('.pos-fis-oto input', el);
  otoK.checked = lsAl('pv_pos_fis', '1') === '1';
  otoK.onchange = function () { lsYaz('pv_pos_fis', otoK.checked ? '1' : '0'); aramaya(); };
  $('.pos-hesap', el).addEventListener('change', aramaya);
  // Her işlemden sonra odak aramaya döner: okuyucunun sonraki barkodu oraya düşer.
  function aramaya() { if (sy.gecerli() && !document.querySelector('#modalKatman .modal-arka')) araG.focus(); }
  // Bir pencere kapanınca (onay, tahsilat, ...) odak aramaya döner.
  var pencereGozcu = new MutationObserver(function () {
    if (!sy.gecerli()) { pencereGozcu.disconnect(); return; }
    aramaya();
  });
  if ($('#modalKatman')) pencereGozcu.observe($('#modalKatman'), { childList: true });
  // Odak bir düğmedeyken okuyucunun rakamları aramaya yazılır; Enter hiçbir
  // düğmeye basmaz, aramadakini okutur. Yazı alanları (müşteri, alınan,
  // miktar) kendi tuşlarını alır; boşluk düğmeye basmaya devam eder.
  var yonlendir = function (e) {
    if (!sy.gecerli()) { document.removeEventListener('keydown', yonlendir, true); return; }
    if (e.target === araG || e.ctrlKey || e.altKey || e.metaKey) return;
    if (document.querySelector('#modalKatman .modal-arka')) return;
    var h = e.target;
    if (h && h.closest && h.closest('#zilPanel, #sbPanel, #kulAcilir')) return;
    var yaziAlani = h && (h.tagName === 'TEXTAREA' || h.tagName === 'SELECT' || h.isContentEditable ||
      (h.tagName === 'INPUT' && !/^(checkbox|radio|button|submit|reset|file|image|range|color)$/i.test(h.type)));
    if (yaziAlani) return;
    if (e.key === 'Enter') { e.preventDefault(); araG.focus(); okut(); }
    else if (e.key.length === 1 && e.key !== ' ') araG.focus();
  };
  document.addEventListener('keydown', yonlendir, true);
  $$('.pos-odeme .btn', el).forEach(function (b) { b.onclick = function () { sat(b.dataset.odeme); }; });
  // sayfadan çıkınca dinleyici kendini kaldırır; sonra açılan satış ekranı kendi dinleyicisini kurar
  var tuslar = function (e) {
    if (!sy.gecerli()) { document.removeEventListener('keydown', tuslar); return; }
    if (document.querySelector('#modalKatman .modal-arka')) return;
    var o = { F8: 'nakit', F9: 'kart', F10: 'veresiye' }[e.key];
    if (o) { e.preventDefault(); sat(o); }
  };
  document.addEventListener('keydown', tuslar);
  sonCiz();
  sepetCiz();
  urunYukle('');
  setTimeout(function () { if (sy.gecerli()) araG.focus(); }, 0);
}

/* ---------- Etiket ve barkod ---------- */

var _ETIKET = { ogeler: [] };

// Barkodun durumu: [rozet rengi, metin].
function _barkodDurum(b) {
  var s = String(b || '').trim();
  if (!s) return ['', 'Barkod yok'];
  if (/^(\d{8}|\d{13})$/.test(s)) return eanGecerli(s) ? ['yesil', 'EAN-' + s.length] : ['kirmizi', 'Kontrol basamağı hatalı'];
  return ['sari', 'EAN değil'];
}

// Etiket ve barkod: stokları seçer, adetlerini yazar, barkodu olmayana mağaza
// içi EAN-13 üretir, etiket sayfasını yazdırır; bir kodun kontrol basamağını
// denetler. ?stok= ile o stok listeye eklenmiş açılır.
async function sayfaEtiket(kap, p) {
  var sy = _sayfa(kap, p), el = sy.el, q = (p && p.q) || {};
  baslik('Etiket ve Barkod');
  el.innerHTML = '<div class="etiket-sayfa"><div class="kart"><div class="kart-bas"><h3>Etiketlenecek ürünler</h3><span class="e-say soluk"></span></div>' +
    '<div class="kart-govde"><div class="arac"><input type="search" class="e-ara" placeholder="Stok ekle: ad, kod ya da barkod — Enter ekler">' +
    '<span class="bosluk"></span><button type="button" class="btn e-temizle">Listeyi temizle</button></div>' +
    '<div class="e-liste"></div></div></div>' +
    '<div class="e-yan"><div class="kart"><div class="kart-bas"><h3>Sayfa</h3></div><div class="kart-govde">' +
    '<div class="form tek"><div class="alan"><label for="eSutun">Etiket düzeni</label><select id="eSutun" class="e-sutun">' +
    '<option value="3:37">A4, 3 × 8 (70 × 37 mm)</option><option value="3:33.9">A4, 3 × 8 (70 × 33,9 mm)</option><option value="4:25.4">A4, 4 × 10 (52,5 × 25,4 mm)</option><option value="2:42.3">A4, 2 × 7 (105 × 42,3 mm)</option></select></div>' +
    '<label class="secenek"><input type="checkbox" class="e-fiyat" checked> <span>Satış fiyatı yazılsın</span></label></div>' +
    '<div class="e-onizleme"></div>' +
    '<button type="button" class="btn ana-btn e-yazdir" style="width:100%;justify-content:center;margin-top:12px">🖨 Etiketleri Yazdır</button></div></div>' +
    '<div class="kart"><div class="kart-bas"><h3>Barkod denetimi</h3></div><div class="kart-govde">' +
    '<div class="alan"><label for="eDenet">EAN-13 ya da EAN-8 kodu (kontrol basamağıyla ya da onsuz)</label><input type="text" id="eDenet" class="e-denet mono" inputmode="numeric" maxlength="13"></div>' +
    '<div class="e-denet-sonuc" style="margin-top:8px"></div></div></div></div></div>';
  var listeK = $('.e-liste', el), araG = $('.e-ara', el);
  function ciz() {
    var toplam = 0;
    _ETIKET.ogeler.forEach(function (x) { toplam += x.adet; });
    $('.e-say', el).textContent = _ETIKET.ogeler.length ? _ETIKET.ogeler.length + ' ürün · ' + toplam + ' etiket' : '';
    if (!_ETIKET.ogeler.length) {
      listeK.innerHTML = '<div class="bos"><div class="bos-ikon">🏷</div><div>Etiketini basacağınız ürünleri ekleyin</div></div>';
    } else {
      listeK.innerHTML = '<div class="tablo-kap"><table class="t e-tablo"><thead><tr><th>Ürün</th><th>Barkod</th><th class="sag">Fiyat</th><th class="sag">Adet</th><th></th></tr></thead><tbody>' +
        _ETIKET.ogeler.map(function (x, i) {
          var s = x.stok, d = _barkodDurum(s.barkod);
          return '<tr data-i="' + i + '"><td><span class="kalin">' + esc(s.ad) + '</span><br><small class="soluk">' + esc(s.kod || '') + '</small></td>' +
            '<td><span class="mono">' + esc(s.barkod || '') + '</span> <span class="rozet ' + d[0] + '">' + esc(d[1]) + '</span>' +
            (!s.barkod && !kasiyer() ? ' <button type="button" class="btn mini e-uret">Barkod üret</button>' : '') + '</td>' +
            '<td class="sag mono nowrap">' + esc(tl(s.satis_fiyat)) + '</td>' +
            '<td class="sag"><input type="text" class="e-adet sag mono" inputmode="numeric" value="' + esc(x.adet) + '" aria-label="Etiket adedi"></td>' +
            '<td><button type="button" class="btn mini e-cikar" title="Listeden çıkar">✕</button></td></tr>';
        }).join('') + '</tbody></table></div>';
    }
    onizle();
  }
  function onizle() {
    var x = _ETIKET.ogeler[0], k = $('.e-onizleme', el);
    if (!x) { k.innerHTML = ''; return; }
    var s = x.stok, svg = s.barkod ? barkodSvg(s.barkod, { modul: 2, yukseklik: 44 }) : '';
    k.innerHTML = '<div class="e-ornek"><div class="soluk" style="font-size:11px">' + esc(S.firma ? S.firma.unvan : '') + '</div><div class="kalin">' + esc(s.ad) + '</div>' +
      ($('.e-fiyat', el).checked ? '<div class="e-ornek-fiyat">' + esc(tl(s.satis_fiyat)) + '</div>' : '') + (svg || '<div class="soluk mono">' + esc(s.barkod || s.kod || '') + '</div>') + '</div>';
  }
  function stokEkle(s) {
    var var_ = _ETIKET.ogeler.find(function (x) { return Number(x.stok.id) === Number(s.id); });
    if (var_) var_.adet += 1; else _ETIKET.ogeler.push({ stok: s, adet: 1 });
    ciz();
  }
  otoTamamla(araG, {
    ara: function (v) { return apiGet('/k/stok', { q: v, aktif: 1, limit: 15 }); },
    etiket: function (s) { return s.ad; }, alt: function (s) { return [s.kod, s.barkod].filter(Boolean).join(' · '); },
    sag: function (s) { return tl(s.satis_fiyat); },
    sec: function (s) { araG.value = ''; stokEkle(s); araG.focus(); }
  });
  araG.addEventListener('keydown', async function (e) {
    if (e.key !== 'Enter' || e.defaultPrevented) return;
    e.preventDefault();
    var v = araG.value.trim();
    if (!v) return;
    try {
      var l = await apiGet('/k/stok', { barkod: v });
      if (l.length) { araG.value = ''; stokEkle(l[0]); } else bildir('Bu barkod ya da kodla stok bulunamadı: ' + v, 'hata');
    } catch (h) { bildir(h.message, 'hata'); }
  });
  listeK.addEventListener('click', async function (e) {
    var tr = e.target.closest('tr[data-i]');
    if (!tr) return;
    var i = Number(tr.dataset.i), x = _ETIKET.ogeler[i];
    if (e.target.closest('.e-cikar')) { _ETIKET.ogeler.splice(i, 1); ciz(); return; }
    if (e.target.closest('.e-uret')) {
      var kod = eanUret('2');
      var s = await dene(function () { return apiPut('/k/stok/' + x.stok.id, { barkod: kod }); }, x.stok.ad + ': barkod ' + kod + ' kaydedildi');
      if (s) { x.stok = s; ciz(); }
    }
  });
  listeK.addEventListener('change', function (e) {
    if (!e.target.classList.contains('e-adet')) return;
    var i = Number(e.target.closest('tr').dataset.i), n = Math.trunc(Number(String(e.target.value).trim()));
    if (!(n > 0) || n > 500) { bildir('Etiket adedi 1 ile 500 arasında olmalı', 'hata'); e.target.value = _ETIKET.ogeler[i].adet; return; }
    _ETIKET.ogeler[i].adet = n;
    ciz();
  });
  $('.e-temizle', el).onclick = function () { _ETIKET.ogeler = []; ciz(); araG.focus(); };
  $('.e-fiyat', el).onchange = onizle;
  $('.e-yazdir', el).onclick = function () {
    if (!_ETIKET.ogeler.length) { bildir('Önce etiketlenecek ürünleri ekleyin', 'hata'); araG.focus(); return; }
    var d = $('.e-sutun', el).value.split(':');
    etiketYazdir(_ETIKET.ogeler, { sutun: Number(d[0]), yukseklik: Number(d[1]), fiyatYok: !$('.e-fiyat', el).checked });
  };
  var denet = $('.e-denet', el), sonuc = $('.e-denet-sonuc', el);
  denet.addEventListener('input', function () {
    var v = denet.value.replace(/\s+/g, '');
    if (!v) { sonuc.innerHTML = ''; return; }
    if (!/^\d+$/.test(v)) { sonuc.innerHTML = '<span class="rozet kirmizi">Yalnız rakam olmalı</span>'; return; }
    if (v.length === 12 || v.length === 7) {
      var tam = v + eanKontrol(v);
      sonuc.innerHTML = 'Kontrol basamağı <b class="mono">' + esc(eanKontrol(v)) + '</b>: <span class="mono">' + esc(tam) + '</span>' + barkodSvg(tam, { modul: 2, yukseklik: 40 });
    } else if (v.length === 13 || v.length === 8) {
      sonuc.innerHTML = eanGecerli(v) ? '<span class="rozet yesil">Geçerli EAN-' + v.length + '</span>' + barkodSvg(v, { modul: 2, yukseklik: 40 })
        : '<span class="rozet kirmizi">Kontrol basamağı hatalı: ' + esc(eanKontrol(v.slice(0, -1))) + ' olmalı</span>';
    } else sonuc.innerHTML = '<span class="soluk">' + esc(v.length) + ' basamak: EAN-13 için 12 ya da 13, EAN-8 için 7 ya da 8 basamak yazın</span>';
  });
  if (/^\d+$/.test(q.stok || '')) {
    try {
      var s = await apiGet('/k/stok/' + q.stok);
      if (sy.gecerli() && !_ETIKET.ogeler.some(function (x) { return Number(x.stok.id) === Number(s.id); })) _ETIKET.ogeler.push({ stok: s, adet: 1 });
    } catch (e) { bildir(e.message, 'hata'); }
  }
  if (!sy.gecerli()) return;
  // listedeki kartlar yeniden okunur: fiyat ya da barkod bu arada değişmiş olabilir
  await Promise.all(_ETIKET.ogeler.map(function (x) { return apiGet('/k/stok/' + x.stok.id).then(function (s) { x.stok = s; }).catch(function () { /* eski hali kalır */ }); }));
  if (!sy.gecerli()) return;
  ciz();
  araG.focus();
}

/* ---------- İçe aktarma ---------- */

// Sütun başlıkları bu biçimde karşılaştırılır: Türkçe küçük harf, Türkçe harfler
// düz karşılıklarına, harf ve rakam dışı her şey atılmış ("Firma Adı" -> "firmaadi",
// "KDV %" -> "kdv").
function sutunNorm(h) {
  var t = trlow(String(h || '').trim());
  var kat = { 'ç': 'c', 'ğ': 'g', 'ı': 'i', 'ö': 'o', 'ş': 's', 'ü': 'u', 'â': 'a', 'î': 'i', 'û': 'u' };
  t = t.replace(/[çğıöşüâîû]/g, function (c) { return kat[c]; });
  return t.normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/[^a-z0-9]/g, '');
}

// Bilinen sütun başlıkları (sutunNorm biçiminde) -> kart alanı, türe göre.
var ICE_ALIAS = (function () {
  var tablo = {
    cari: {
      kod: ['kod', 'kodu', 'carikod', 'carikodu', 'hesapkodu', 'musterikodu', 'code'],
      unvan: ['unvan', 'unvani', 'cariunvan', 'cariunvani', 'firmaadi', 'firmaunvani', 'firma', 'cariadi', 'cari', 'musteri', 'musteriadi',
        'adsoyad', 'adisoyadi', 'adi', 'ad', 'isim', 'name', 'company', 'title'],
      tur: ['tur', 'turu', 'tip', 'tipi', 'caritipi', 'caritur', 'cariturus', 'type'],
      yetkili: ['yetkili', 'yetkilikisi', 'ilgili', 'ilgilikisi', 'contact'],
      tel: ['tel', 'telefon', 'telefon1', 'tel1', 'istelefonu', 'phone'],
      gsm: ['gsm', 'cep', 'ceptel', 'ceptelefonu', 'mobil', 'mobile', 'telefon2'],
      eposta: ['eposta', 'email', 'mail', 'epostaadresi'],
      adres: ['adres', 'adresi', 'address', 'acikadres'],
      il: ['il', 'sehir', 'city', 'province'],
      ilce: ['ilce', 'semt', 'district'],
      vergi_dairesi: ['vergidairesi', 'vd', 'vdairesi', 'taxoffice'],
      vergi_no: ['vergino', 'vergikimlikno', 'vkn', 'tckn', 'tcno', 'tckimlikno', 'vergitcno', 'vergitckimlikno', 'vnotckn', 'taxno', 'taxnumber'],
      iskonto: ['iskonto', 'iskontoorani', 'indirim', 'discount'],
      vade_gun: ['vade', 'vadegun', 'vadegunu', 'odemevadesi', 'vadesuresi'],
      risk_limit: ['risk', 'risklimit', 'risklimiti', 'kredilimiti'],
      notlar: ['not', 'notlar', 'notes', 'note', 'aciklama'],
      aktif: ['aktif', 'durum', 'active']
    },
    stok: {
      kod: ['kod', 'kodu', 'stokkod', 'stokkodu', 'urunkodu', 'malzemekodu', 'sku', 'code'],
      barkod: ['barkod', 'barkodu', 'barkodno', 'barcode', 'ean', 'ean13'],
      ad: ['ad', 'adi', 'stokadi', 'stokad', 'urunadi', 'urun', 'malzemeadi', 'malzeme', 'isim', 'cinsi', 'name', 'product'],
      birim: ['birim', 'birimi', 'olcubirimi', 'unit'],
      kdv: ['kdv', 'kdvorani', 'kdvoran', 'kdvyuzde', 'vat'],
      alis_fiyat: ['alisfiyati', 'alisfiyat', 'alis', 'alisfiyatikdvharic', 'maliyet', 'cost'],
      satis_fiyat: ['satisfiyati', 'satisfiyat', 'satis', 'satisfiyati1', 'fiyat', 'fiyat1', 'fiyati', 'price'],
      satis_fiyat2: ['satisfiyati2', 'satisfiyat2', 'satis2', 'fiyat2'],
      min_stok: ['minstok', 'minimumstok', 'kritikstok', 'asgaristok', 'enazstok', 'min'],
      raf: ['raf', 'rafno', 'konum', 'reyon', 'lokasyon'],
      notlar: ['not', 'notlar', 'notes', 'aciklama'],
      aktif: ['aktif', 'durum', 'active']
    }
  };
  var sonuc = {};
  Object.keys(tablo).forEach(function (tur) {
    sonuc[tur] = {};
    Object.keys(tablo[tur]).forEach(function (alan) {
      sonuc[tur][sutunNorm(alan)] = alan;
      tablo[tur][alan].forEach(function (b) { sonuc[tur][b] = alan; });
    });
  });
  return sonuc;
})();

var _ICE_ETIKET = {
  kod: 'Kod', unvan: 'Ünvan', tur: 'Tür', yetkili: 'Yetkili', tel: 'Telefon', gsm: 'Cep', eposta: 'E-posta', adres: 'Adres',
  il: 'İl', ilce: 'İlçe', vergi_dairesi: 'Vergi Dairesi', vergi_no: 'Vergi No', iskonto: 'İskonto %', vade_gun: 'Vade (gün)',
  risk_limit: 'Risk Limiti', notlar: 'Notlar', aktif: 'Aktif', barkod: 'Barkod', ad: 'Ad', birim: 'Birim', kdv: 'KDV %',
  alis_fiyat: 'Alış Fiyatı', satis_fiyat: 'Satış Fiyatı', satis_fiyat2: 'Satış Fiyatı 2', min_stok: 'Kritik Stok', raf: 'Raf'
};

// Aktarılan bir hücreyi sunucunun aldığı biçime çevirir; tablolarda bayraklar ve
// cari türleri sözle yazılır ("Evet", "Tedarikçi").
function _iceDeger(alan, v) {
  if (alan === 'aktif') return ['1', 'evet', 'e', 'true', 'aktif', 'on', 'yes', 'x'].indexOf(trlow(v.trim())) >= 0 ? 1 : 0;
  if (alan === 'tur') {
    var n = sutunNorm(v);
    if (n === 'tedarikci' || n === 'satici' || n === 'supplier') return 'tedarikci';
    if (n === 'herikisi' || n === 'ikisi' || n === 'musterivetedarikci' || n === 'musteritedarikci') return 'her_ikisi';
    return 'musteri';
  }
  return v;
}

// Seçilen dosyayı metin olarak okur: UTF-8, geçerli UTF-8 değilse tablo
// programlarının CSV'yi kaydettiği Türkçe Windows kod sayfası (1254).
async function _dosyaMetni(dosya) {
  var bayt = await dosya.arrayBuffer();
  try { return new TextDecoder('utf-8', { fatal: true }).decode(bayt); } catch (e) {
    return new TextDecoder('windows-1254').decode(bayt);
  }
}

/* Kullanıcının seçtiği CSV dosyasından cari ('cari') ya da stok ('stok') kartı
 * aktarır: başlıklar kart alanlarına eşlenir, ilk satırlar önizlenir, aktarımdan
 * sonra sunucunun satır hataları listelenir. bitince, aktarım yapılmış pencere
 * kapanınca çalışır. */
function iceAktar(tur, bitince) {
  var zorunlu = tur === 'cari' ? 'unvan' : 'ad';
  var kap = document.createElement('div');
  kap.innerHTML = '<div class="bilgi">Excel\'den "CSV (noktalı virgülle ayrılmış)" olarak kaydettiğiniz dosyayı seçin. İlk satır sütun başlıklarıdır ' +
    '(ör. ' + esc(tur === 'cari' ? '"Ünvan", "Kod", "Telefon", "Vergi No", "İl"' : '"Stok Adı", "Barkod", "Birim", "KDV", "Satış Fiyatı"') + '). ' +
    'Kodu mevcut bir kartla aynı olan satır o kartı günceller; diğerleri yeni kart olur.</div>' +
    '<div class="alan" style="margin:12px 0"><label>CSV dosyası</label><input type="file" class="ia-dosya" accept=".csv,.txt,text/csv,text/plain"></div>' +
    '<div class="ia-onizleme"></div><div class="ia-sonuc"></div>';
  var veri = null, yapildi = false;
  var m = modal({
    baslik: (tur === 'cari' ? 'Cari' : 'Stok') + ' kartlarını içe aktar', govde: kap, boyut: 'genis',
    butonlar: [
      { metin: 'Kapat' },
      { metin: '⇪ İçe Aktar', sinif: 'ana-btn', kapat: false, tik: async function () {
        if (!veri) { bildir('Önce bir CSV dosyası seçin', 'hata'); return false; }
        if (!veri.satirlar.length) { bildir('Dosyada aktarılacak satır yok', 'hata'); return false; }
        var s = await apiPost('/ice-aktar/' + tur, { satirlar: veri.satirlar });
        yapildi = true;
        onbellekSil(tur);
        var sonuc = $('.ia-sonuc', kap);
        sonuc.innerHTML = '<div class="' + (s.hatalar && s.hatalar.length ? 'uyari' : 'bilgi') + ' ia-ozet"></div>' +
          (s.hatalar && s.hatalar.length ? '<ul class="ia-hatalar"></ul>' : '');
        $('.ia-ozet', sonuc).textContent = s.eklenen + ' kart eklendi, ' + s.guncellenen + ' kart güncellendi' +
          (s.hatalar && s.hatalar.length ? ', ' + s.hatalar.length + (s.hatalar.length >= 50 ? '+' : '') + ' satır aktarılamadı:' : '.');
        (s.hatalar || []).forEach(function (h) { var li = document.createElement('li'); li.textContent = h; $('.ia-hatalar', sonuc).appendChild(li); });
        bildir(s.eklenen + ' kart eklendi, ' + s.guncellenen + ' kart güncellendi', s.hatalar && s.hatalar.length ? 'uyari' : 'ok');
        veri = null;
        $('.ia-dosya', kap).value = '';
        return false;
      } }
    ],
    kapaninca: function () { if (yapildi && bitince) bitince(); }
  });
  $('.ia-dosya', kap).onchange = async function (e) {
    var d = e.target.files && e.target.files[0];
    veri = null;
    $('.ia-sonuc', kap).innerHTML = '';
    var on = $('.ia-onizleme', kap);
    if (!d) { on.innerHTML = ''; return; }
    var metin;
    try { metin = await _dosyaMetni(d); } catch (h) { on.innerHTML = '<div class="uyari">Dosya okunamadı.</div>'; return; }
    var satirlar = csvCoz(metin);
    if (satirlar.length < 1) { on.innerHTML = '<div class="uyari">Dosya boş.</div>'; return; }
    var basliklar = satirlar[0];
    var alanlar = basliklar.map(function (b) { return ICE_ALIAS[tur][sutunNorm(b)] || null; });
    // iki sütunun eşlendiği alan yalnızca ilkinden alınır
    alanlar = alanlar.map(function (a, i) { return a && alanlar.indexOf(a) === i ? a : null; });
    var kayitlar = satirlar.slice(1).map(function (r) {
      var o = {};
      alanlar.forEach(function (a, i) {
        if (!a) return;
        var v = r[i] === undefined ? '' : String(r[i]).trim();
        if (v !== '') o[a] = _iceDeger(a, v);
      });
      return o;
    });
    var eksik = alanlar.indexOf(zorunlu) < 0;
    var h = '<div class="' + (eksik ? 'uyari' : 'bilgi') + '">' + esc(kayitlar.length + ' satır okundu. ') +
      (eksik ? esc('"' + _ICE_ETIKET[zorunlu] + '" sütunu bulunamadı; bu sütun olmadan kart eklenemez.') : '') + '</div>' +
      '<div class="tablo-kap" style="margin-top:8px"><table class="t"><thead><tr>' +
      basliklar.map(function (b, i) {
        return '<th>' + esc(b) + '<br><small class="' + (alanlar[i] ? 'yesil' : 'soluk') + '">' + esc(alanlar[i] ? '→ ' + _ICE_ETIKET[alanlar[i]] : 'yok sayılır') + '</small></th>';
      }).join('') + '</tr></thead><tbody>' +
      satirlar.slice(1, 6).map(function (r) {
        return '<tr>' + basliklar.map(function (b, i) { return '<td' + (alanlar[i] ? '' : ' class="soluk"') + '>' + esc(r[i] === undefined ? '' : r[i]) + '</td>'; }).join('') + '</tr>';
      }).join('') + '</tbody></table></div>' +
      (kayitlar.length > 5 ? '<div class="soluk tablo-not">İlk 5 satır gösteriliyor.</div>' : '');
    on.innerHTML = h;
    veri = eksik ? null : { satirlar: kayitlar };
  };
  return m;
}

/* ---------- Toplu fiyat değişikliği ---------- */

// Aktif stok kartlarının bir fiyat sütununu, hepsinde ya da bir grupta, bir
// yüzdeyle değiştirir; önce yeni fiyatların ön izlemesini gösterir.
async function topluFiyat(bitince) {
  if (!yonetici()) { bildir('Bu işlem için yönetici yetkisi gerekir', 'hata'); return; }
  var gruplar = await dene(function () { return _gruplar('stok'); }) || [];
  var ALAN = [['satis_fiyat', 'Satış fiyatı'], ['satis_fiyat2', 'Satış fiyatı 2'], ['alis_fiyat', 'Alış fiyatı']];
  var alanlar = [
    { ad: 'alan', etiket: 'Fiyat', tur: 'secim', secenekler: ALAN },
    { ad: 'oran', etiket: 'Değişim %', tur: 'metin', yerTutucu: 'ör. 10 ya da -5,5', zorunlu: true },
    { ad: 'hane', etiket: 'Yuvarlama', tur: 'secim', secenekler: [[2, 'Kuruş (2 hane)'], [1, '1 hane'], [0, 'Tam lira'], [3, '3 hane'], [4, '4 hane']] },
    { ad: 'grup_id', etiket: 'Grup', tur: 'secim', secenekler: [['', 'Tüm aktif stoklar']].concat(gruplar.map(function (g) { return [g.id, g.ad]; })) }
  ];
  var stoklar = {}, zaman = null;
  function oku(m) {
    var v = formOku(m.govde, alanlar);
    var oran = sayi(v.oran, 0);
    if (!Number.isFinite(oran) || oran === 0 || oran <= -100) throw new Error('Oran geçersiz');
    return { alan: v.alan, oran: oran, hane: Number(v.hane), grup_id: v.grup_id };
  }
  async function onizle(m) {
    var kutu = $('.tf-onizleme', m.govde);
    var v;
    try { v = oku(m); } catch (e) { kutu.innerHTML = '<div class="soluk">' + esc(e.message === 'Oran geçersiz' ? 'Değişim yüzdesini yazın (sıfır olamaz, -100\'den büyük olmalı).' : e.message) + '</div>'; return; }
    var anahtar = v.grup_id || 'tum';
    try {
      if (!stoklar[anahtar]) stoklar[anahtar] = await apiGet('/k/stok', { aktif: 1, grup_id: v.grup_id, limit: 20000 });
    } catch (e) { kutu.innerHTML = '<div class="uyari">' + esc(e.message) + '</div>'; return; }
    var l = stoklar[anahtar];
    var etiket = ALAN.find(function (a) { return a[0] === v.alan; })[1];
    var h = '<div class="bilgi">' + esc(l.length + ' aktif stok kartının ' + trlow(etiket) + ' %' + miktar(v.oran) + (v.oran > 0 ? ' artacak.' : ' azalacak.')) + '</div>';
    if (l.length) {
      h += '<div class="tablo-kap" style="margin-top:8px;max-height:300px"><table class="t"><thead><tr><th>Kod</th><th>Stok</th><th class="sag">Şimdiki</th><th class="sag">Yeni</th></tr></thead><tbody>' +
        l.slice(0, 50).map(function (s) {
          var eski = Number(s[v.alan]) || 0, yeni = paraYuvarla(eski * (1 + v.oran / 100.0), v.hane);
          return '<tr><td>' + esc(s.kod) + '</td><td>' + esc(s.ad) + '</td><td class="sag mono">' + esc(tl(eski)) + '</td><td class="sag mono kalin">' +
            esc(v.hane <= 2 ? tl(yeni) : yeni.toLocaleString('tr-TR', { minimumFractionDigits: v.hane, maximumFractionDigits: v.hane }) + ' ₺') + '</td></tr>';
        }).join('') + '</tbody></table></div>' + (l.length > 50 ? '<div class="soluk tablo-not">İlk 50 kart gösteriliyor.</div>' : '');
    }
    kutu.innerHTML = h;
  }
  var sonuc = await formModal({
    baslik: 'Toplu fiyat değişikliği', alanlar: alanlar, deger: { hane: 2 }, kaydetMetin: 'Fiyatları güncelle', boyut: 'genis',
    alt: '<div class="tf-onizleme" style="margin-top:12px"></div>',
    acilinca: function (m) {
      var tetik = function () { clearTimeout(zaman); zaman = setTimeout(function () { onizle(m); }, 250); };
      $$('input, select', m.govde).forEach(function (g) { g.addEventListener('input', tetik); g.addEventListener('change', tetik); });
      onizle(m);
    },
    kaydet: async function (v) {
      var oran = sayi(v.oran, 0);
      if (!Number.isFinite(oran) || oran === 0 || oran <= -100) throw new Error('Oran geçersiz');
      if (!await onayla('Fiyatlar değişecek. Belgelerdeki fiyatlar değişmez. Devam edilsin mi?', { tehlike: false, evet: 'Güncelle' })) return false;
      var s = await apiPost('/toplu-fiyat', { alan: v.alan, oran: oran, hane: Number(v.hane), grup_id: v.grup_id });
      bildir(s.guncellenen + ' stok kartının fiyatı güncellendi');
      return s;
    }
  });
  if (sonuc && bitince) bitince();
  return sonuc;
}

/* ---------- Belge listeleri ---------- */

var _COGUL = { fatura: 'Faturaları', irsaliye: 'İrsaliyeleri', siparis: 'Siparişleri', teklif: 'Teklifleri' };

// Bir türün belgeleri, yöne göre; dönem, cari, durum ve arama süzgeçleriyle.
// Belge listesinin sunucudaki varsayılan üst sınırı.
var _BELGE_LISTE_SINIRI = 3000;

function sayfaBelgeler(kap, p) {
  var tur = p.tur, yon = p.yon;
  if (!_BELGE_YONLER[tur]) tur = 'fatura';
  var yonler = _BELGE_YONLER[tur].filter(yonIzinli);
  if (yonler.indexOf(yon) < 0) yon = yonler[0];
  var sy = _sayfa(kap, p), el = sy.el;
  baslik((tur === 'irsaliye' && yon === 'satis' ? 'Sevk' : YON_AD[yon]) + ' ' + _COGUL[tur]);
  el.innerHTML = '<div class="sekme b-yonler"></div>' +
    '<div class="arac"><input type="search" class="ara b-ara" placeholder="Ara: belge no, cari, açıklama…">' +
    '<span class="b-tarih"></span><div class="b-cari" style="width:250px"></div>' +
    '<select class="b-durum" title="Durum" style="width:140px"><option value="">Tüm durumlar</option><option value="acik">Açık</option><option value="kapali">Kapalı</option><option value="iptal">İptal</option></select>' +
    '<span class="bosluk"></span>' +
    '<button type="button" class="btn b-csv" title="Listeyi CSV olarak indir">⇩ CSV</button>' +
    '<button type="button" class="btn b-yazdir" title="Listeyi yazdır">Yazdır</button>' +
    '<button type="button" class="btn ana-btn b-yeni"></button></div>' +
    '<div class="b-ozet"></div><div class="kart"><div class="kart-govde sifir b-liste"><div class="bos">Yükleniyor…</div></div></div>';
  var sekme = $('.b-yonler', el);
  yonler.forEach(function (y) {
    var b = document.createElement('button');
    b.type = 'button';
    b.textContent = turAd(tur, y);
    b.className = y === yon ? 'aktif' : '';
    b.onclick = function () { _git('#/belgeler/' + tur + '/' + y); };
    sekme.appendChild(b);
  });
  var yeniB = $('.b-yeni', el);
  yeniB.textContent = '+ Yeni ' + turAd(tur, yon);
  yeniB.onclick = function () { _git('#/belge/' + tur + '/' + yon + '/yeni'); };
  var durum = { q: '', cari: null, durum: '' };
  var tf = tarihFiltre($('.b-tarih', el), { on: 'yil', degisti: function () { yukle(); } });
  cariSecici($('.b-cari', el), { yerTutucu: 'Cari filtresi…', degisti: function (c) { durum.cari = c; yukle(); } });
  $('.b-cari .cs-bilgi', el).hidden = true;
  var t = null;
  async function yukle() {
    var d = tf.deger();
    try {
      var l = await apiGet('/belge', { tur: tur, yon: yon, bas: d.bas, bit: d.bit, cari_id: durum.cari ? durum.cari.id : '', durum: durum.durum, q: durum.q });
      if (!sy.gecerli()) return;
      var filtreYok = !durum.q && !durum.cari && !durum.durum;
      var bos = filtreYok ? { metin: 'Bu dönemde ' + turAd(tur, yon).toLocaleLowerCase('tr-TR') + ' yok', dugme: '+ Yeni ' + turAd(tur, yon), tik: function () { yeniB.click(); } } : 'Filtreye uyan belge yok';
      if (!t) t = _belgeTablosu($('.b-liste', el), l, { csv: tur + '-' + yon + '.csv', bos: bos });
      else { t.ayar.bos = bos; t.ciz(l); }
      var gecerli = l.filter(function (r) { return r.durum !== 'iptal'; });
      var top = function (ad) { return paraYuvarla(gecerli.reduce(function (s, r) { return s + (Number(r[ad]) || 0); }, 0)); };
      // liste en yeni 3000 belgeyi taşır: dolduysa göstergeler yalnızca listelenenlerin toplamıdır
      var dolu = l.length >= _BELGE_LISTE_SINIRI, not = dolu ? 'listelenen en yeni ' + l.length.toLocaleString('tr-TR') + ' belgenin toplamı' : '';
      var iptal = (l.length - gecerli.length) ? (l.length - gecerli.length) + ' iptal' : '';
      $('.b-ozet', el).innerHTML = '<div class="kpi">' + kpi(dolu ? 'Listelenen belge' : 'Belge sayısı', esc(l.length.toLocaleString('tr-TR')) + (dolu ? '+' : ''), dolu ? 'dönemde daha çok belge var' + (iptal ? ' · ' + iptal : '') : iptal) +
        kpi('KDV hariç', esc(tl(paraYuvarla(top('genel_toplam') - top('kdv_toplam')))), not) + kpi('KDV', esc(tl(top('kdv_toplam'))), not) +
        kpi('Genel toplam', esc(tl(top('genel_toplam'))), dolu ? not + ', iptaller hariç' : 'iptaller hariç', 'var(--turuncu)') + '</div>';
    } catch (e) { if (sy.gecerli()) _hataKutusu($('.b-liste', el), e); }
  }
  ara($('.b-ara', el), function (v) { durum.q = v; yukle(); });
  $('.b-durum', el).onchange = function (e) { durum.durum = e.target.value; yukle(); };
  $('.b-csv', el).onclick = function () { if (t) t.csv(); };
  $('.b-yazdir', el).onclick = function () {
    if (!t) return;
    var d = tf.deger();
    tabloYazdir(turAd(tur, yon) + ' listesi' + (d.bas || d.bit ? ' (' + tarihTR(d.bas) + ' – ' + tarihTR(d.bit) + ')' : ''), [
      { ad: 'tarih', baslik: 'Tarih', bicim: function (r) { return tarihTR(r.tarih); } },
      { ad: 'no', baslik: 'No' }, { ad: 'cari_unvan', baslik: 'Cari' },
      { ad: 'genel_toplam', baslik: 'Genel Toplam', sag: true, bicim: function (r) { return para(r.genel_toplam); } },
      { ad: 'odenecek', baslik: 'Ödenecek', sag: true, bicim: function (r) { return para(r.odenecek); } },
      { ad: 'durum', baslik: 'Durum', bicim: function (r) { return (DURUM_ROZET[r.durum] || [r.durum])[0]; } }
    ], t.satirlar());
  };
  yukle();
}

/* ---------- Belge düzenleyici ---------- */

var _TEVKIFAT = [['0/10', 'Yok'], ['2/10', '2/10'], ['3/10', '3/10'], ['4/10', '4/10'], ['5/10', '5/10'], ['7/10', '7/10'], ['9/10', '9/10'], ['10/10', '10/10']];
var _FIN_TUR = { tahsilat: 'Tahsilat', odeme: 'Ödeme', borc_dekont: 'Borç dekontu', alacak_dekont: 'Alacak dekontu' };

// Açık düzenleyici: kısayollar ve sayfadan çıkış uyarısı için.
var _BELGE = null;

function _bosSatir(kdv) {
  return { stok_id: null, stok_kod: '', aciklama: '', miktar: '1', birim: 'Adet', fiyat: '', iskonto_oran: '', kdv_oran: String(kdv) };
}
function _satirBos(s) { return !s.stok_id && !String(s.aciklama || '').trim(); }

/* Belge düzenleyici: #/belge/<id> kayıtlı bir belgeyi, #/belge/<tur>/<yon>/yeni
 * yeni bir belgeyi açar (?cari= ve ?stok= ile ön dolu). Canlı toplamlar sunucunun
 * hesabıyla aynıdır (belgeHesapla). */
async function sayfaBelge(kap, p) {
  var sy = _sayfa(kap, p), el = sy.el;
  var a = /^\d+$/.test(String(p.id)) ? p.id : p.tur, b = p.yon;
  var yeni = !/^\d+$/.test(String(p.id));
  var kdvVars = S.firma && S.firma.varsayilan_kdv !== undefined && S.firma.varsayilan_kdv !== null ? Number(S.firma.varsayilan_kdv) : 20;
  var B;
  if (yeni) {
    var tur = _BELGE_YONLER[a] ? a : 'fatura';
    var yon = _BELGE_YONLER[tur].indexOf(b) >= 0 ? b : 'satis';
    B = { id: null, tur: tur, yon: yon, no: '', tarih: bugun(), vade: '', saat: '', cari: null, kdv_dahil: 0, proforma: 0, tev: '0/10',
      durum: 'acik', aciklama: '', teslim_adresi: '', satirlar: [_bosSatir(kdvVars)], sunucu: null };
  } else {
    el.innerHTML = '<div class="bos">Yükleniyor…</div>';
    baslik('Belge');
    var d;
    try { d = await apiGet('/belge/' + a); } catch (e) { if (sy.gecerli()) _hataKutusu(el, e); return; }
    if (!sy.gecerli()) return;
    B = _belgedenDurum(d, kdvVars);
  }
  if (!yonIzinli(B.yon)) { _hataKutusu(el, new Error('Bu belge türü için yetkiniz yok')); return; }
  var q = p.q || {}, onStok = null;
  if (yeni && /^\d+$/.test(q.cari || '')) B.cari = await apiGet('/k/cari/' + q.cari);
  if (yeni && /^\d+$/.test(q.stok || '')) onStok = await apiGet('/k/stok/' + q.stok);
  if (!sy.gecerli()) return;
  _editorCiz(sy, B, kdvVars);
  if (onStok && _BELGE) _BELGE.stokEkle(onStok);
}

// Kayıtlı belgeden düzenleyicinin durumu.
function _belgedenDurum(d, kdvVars) {
  var satirlar = (d.satirlar || []).map(function (s) {
    return { stok_id: s.stok_id, stok_kod: s.stok_kod || '', aciklama: s.aciklama || s.stok_ad || '', miktar: sayiYaz(s.miktar, 6),
      birim: s.birim || '', fiyat: _tutarGirdi(s.fiyat, 6), iskonto_oran: Number(s.iskonto_oran) ? sayiYaz(s.iskonto_oran, 6) : '', kdv_oran: String(s.kdv_oran) };
  });
  satirlar.push(_bosSatir(kdvVars));
  return {
    id: d.id, tur: d.tur, yon: d.yon, no: d.no || '', tarih: d.tarih || '', vade: d.vade || '', saat: d.saat || '',
    cari: d.cari_id ? { id: d.cari_id, unvan: d.cari_unvan, kod: d.cari_kod, tel: d.cari_tel, adres: d.cari_adres, il: d.cari_il, ilce: d.cari_ilce } : null,
    kdv_dahil: Number(d.kdv_dahil) ? 1 : 0, proforma: Number(d.proforma) ? 1 : 0,
    tev: (Number(d.tevkifat_pay) || 0) + '/' + (Number(d.tevkifat_payda) || 10),
    durum: d.durum || 'acik', aciklama: d.aciklama || '', teslim_adresi: d.teslim_adresi || '', satirlar: satirlar, sunucu: d
  };
}

function _editorCiz(sy, B, kdvVars) {
  var el = sy.el;
  var fatura = B.tur === 'fatura';
  var etiket = turAd(B.tur, B.yon);
  var kirli = false, kaydediliyor = false;
  baslik(B.id ? etiket + ' ' + B.no : 'Yeni ' + etiket);
  var kdvSec = function (v) {
    var l = KDV_ORAN.map(Number);
    if (l.indexOf(Number(v)) < 0) l.push(Number(v));
    return l.sort(function (x, y) { return x - y; }).map(function (k) { return '<option value="' + esc(k) + '"' + (Number(k) === Number(v) ? ' selected' : '') + '>%' + esc(k) + '</option>'; }).join('');
  };
  el.innerHTML = '<div class="kart belge-kart"><div class="kart-bas">' +
    '<span class="rozet turuncu b-etiket">' + esc(etiket) + '</span><h3 class="b-baslik">' + esc(B.id ? B.no : 'Yeni belge') + '</h3>' +
    '<span class="b-durum-rozet"></span><span class="b-dugmeler"></span></div>' +
    '<div class="kart-govde">' +
    (B.sunucu && B.sunucu.irsaliyeli ? '<div class="bilgi" style="margin-bottom:12px">Bu fatura irsaliyeden oluşturuldu; stok hareketi irsaliyeden gelir.</div>' : '') +
    '<div class="belge-bas">' +
    '<div class="alan cari-kutu"><label>Cari <b class="zorunlu">*</b></label><div class="b-cari"></div><div class="b-cari-bilgi soluk" style="font-size:12.5px;margin-top:4px"></div></div>' +
    '<div class="alan"><label for="bNo">Belge No</label><input type="text" id="bNo" class="b-no mono" value="' + esc(B.no) + '"></div>' +
    '<div class="alan"><label for="bTarih">Tarih</label><input type="date" id="bTarih" class="b-tarih" value="' + esc(B.tarih) + '"></div>' +
    '<div class="alan"><label for="bVade">Vade</label><input type="date" id="bVade" class="b-vade" value="' + esc(B.vade) + '"></div>' +
    '<div class="alan"><label for="bKdvDahil">Fiyatlar</label><select id="bKdvDahil" class="b-kdvdahil"><option value="0">KDV hariç</option><option value="1"' + (B.kdv_dahil ? ' selected' : '') + '>KDV dahil</option></select></div>' +
    (fatura ? '<div class="alan"><label for="bTev">KDV Tevkifatı</label><select id="bTev" class="b-tev">' + _TEVKIFAT.concat(_TEVKIFAT.some(function (t) { return t[0] === B.tev; }) ? [] : [[B.tev, B.tev]]).map(function (t) {
      return '<option value="' + esc(t[0]) + '"' + (t[0] === B.tev ? ' selected' : '') + '>' + esc(t[1]) + '</option>'; }).join('') + '</select></div>' : '<div></div>') +
    '<div class="alan"><label for="bDurum">Durum</label><select id="bDurum" class="b-durum">' + ['acik', 'kapali', 'iptal'].map(function (k) {
      return '<option value="' + k + '"' + (B.durum === k ? ' selected' : '') + '>' + esc(DURUM_ROZET[k][0]) + '</option>'; }).join('') + '</select></div>' +
    '</div>' +
    '<div class="arac b-hizli-satir"><input type="search" class="b-hizli" placeholder="Barkod okutun ya da stok arayın (ad, kod, barkod) — Enter satır ekler">' +
    '<span class="soluk b-ipucu">Tab/Enter hücreler arasında gezer · Ctrl+S kaydet · Ctrl+P yazdır</span></div>' +
    '<div class="satir-kap"><table class="satir"><colgroup><col class="sk-no"><col class="sk-kod"><col><col class="sk-miktar"><col class="sk-birim">' +
    '<col class="sk-fiyat"><col class="sk-isk"><col class="sk-kdv"><col class="sk-tutar"><col class="sk-sil"></colgroup>' +
    '<thead><tr><th class="orta">#</th><th>Kod</th><th>Açıklama</th>' +
    '<th class="sag">Miktar</th><th>Birim</th><th class="sag">Fiyat' + (B.kdv_dahil ? ' (KDV dahil)' : '') + '</th>' +
    '<th class="sag">İsk. %</th><th>KDV</th><th class="sag">Tutar</th><th></th></tr></thead>' +
    '<tbody class="b-satirlar"></tbody></table></div><datalist id="bBirimler">' + BIRIMLER.map(function (x) { return '<option value="' + esc(x) + '">'; }).join('') + '</datalist>' +
    '<div class="belge-alt"><div class="b-sol">' +
    (fatura ? '<label class="secenek" style="margin-bottom:10px"><input type="checkbox" class="b-proforma"' + (B.proforma ? ' checked' : '') + '> <span>Proforma fatura (bakiye ve stoğa işlemez)</span></label>' : '') +
    '<div class="form tek"><div class="alan"><label for="bTeslim">Teslim adresi</label><textarea id="bTeslim" class="b-teslim" rows="2">' + esc(B.teslim_adresi) + '</textarea></div>' +
    '<div class="alan"><label for="bAciklama">Açıklama</label><textarea id="bAciklama" class="b-aciklama" rows="2">' + esc(B.aciklama) + '</textarea></div></div>' +
    '<div class="b-baglar" style="margin-top:12px"></div><div class="b-odemeler" style="margin-top:12px"></div>' +
    '</div><div class="toplamlar b-toplam" style="align-self:start;align-content:start"></div></div>' +
    '</div></div>';

  var tbody = $('.b-satirlar', el), toplamKutu = $('.b-toplam', el);
  var noG = $('.b-no', el), tarihG = $('.b-tarih', el), vadeG = $('.b-vade', el);

  function kirlet() { kirli = true; $('.b-baslik', el).textContent = (B.id ? B.no : 'Yeni belge') + ' •'; }

  // cari seçici ve carinin bilgileri
  var cariBilgi = $('.b-cari-bilgi', el);
  function cariGoster() {
    var c = B.cari;
    cariBilgi.textContent = c ? [c.adres, [c.ilce, c.il].filter(Boolean).join(' / '), c.vergi_dairesi || c.vergi_no ? 'VD: ' + [c.vergi_dairesi, c.vergi_no].filter(Boolean).join(' ') : ''].filter(Boolean).join(' · ') : '';
  }
  var secici = cariSecici($('.b-cari', el), {
    cari: B.cari, tur: (B.yon === 'satis' || B.yon === 'satis_iade') ? 'musteri' : 'tedarikci',
    degisti: function (c) {
      B.cari = c;
      if (c && !B.id && !vadeG.value && Number(c.vade_gun) > 0) { vadeG.value = gunEkle(tarihG.value || bugun(), Number(c.vade_gun)); B.vade = vadeG.value; }
      cariGoster(); kirlet();
    }
  });
  if (!B.id && B.cari && !vadeG.value && Number(B.cari.vade_gun) > 0) { vadeG.value = gunEkle(tarihG.value || bugun(), Number(B.cari.vade_gun)); B.vade = vadeG.value; }
  if (B.cari && B.cari.id) {
    apiGet('/k/cari/' + B.cari.id).then(function (c) { if (sy.gecerli() && B.cari && B.cari.id === c.id) { B.cari = c; secici.ayarla(c); cariGoster(); } }).catch(function () { /* gösterilen ad kalır */ });
  }
  cariGoster();

  // numara ön izlemesi: alan boş bırakılırsa sunucunun vereceği numara
  var onizSayac = 0;
  function noOnizle() {
    if (B.id) return;
    var benim = ++onizSayac;
    apiGet('/belge-no', { tur: B.tur, yon: B.yon, tarih: tarihG.value }).then(function (r) {
      if (benim === onizSayac && sy.gecerli()) noG.placeholder = r.no + ' (otomatik)';
    }).catch(function () { noG.placeholder = 'otomatik'; });
  }
  noOnizle();

  function fiyatOf(s) {
    var alis = B.yon === 'alis' || B.yon === 'alis_iade';
    var f = Number(alis ? s.alis_fiyat : s.satis_fiyat) || 0;
    return f;
  }
  function stokaBagla(i, s) {
    var r = B.satirlar[i];
    r.stok_id = s.id; r.stok_kod = s.kod || ''; r.aciklama = s.ad || '';
    r.birim = s.birim || 'Adet';
    r.kdv_oran = String(s.kdv !== undefined && s.kdv !== null ? Number(s.kdv) : kdvVars);
    r.fiyat = _tutarGirdi(fiyatOf(s), 6);
    if (B.cari && Number(B.cari.iskonto) && !r.iskonto_oran) r.iskonto_oran = sayiYaz(B.cari.iskonto, 6);
    if (!String(r.miktar).trim()) r.miktar = '1';
  }
  // stoğu 1 miktarla ekler; stok zaten bir satırdaysa o satıra 1 ekler
  function stokEkle(s) {
    var var_ = B.satirlar.findIndex(function (r) { return r.stok_id && Number(r.stok_id) === Number(s.id); });
    var odak;
    if (var_ >= 0) {
      var m;
      try { m = sayi(B.satirlar[var_].miktar, 1); } catch (e) { m = 0; }
      B.satirlar[var_].miktar = sayiYaz(m + 1, 6);
      odak = var_;
    } else {
      var bos = B.satirlar.findIndex(_satirBos);
      if (bos < 0) { B.satirlar.push(_bosSatir(kdvVars)); bos = B.satirlar.length - 1; }
      stokaBagla(bos, s);
      odak = bos;
    }
    kirlet();
    satirlariCiz();
    var g = $('tr[data-i="' + odak + '"] [data-k="miktar"]', tbody);
    if (g) { g.focus(); g.select(); }
  }

  function sonaBosSatir() {
    var son = B.satirlar[B.satirlar.length - 1];
    if (!son || !_satirBos(son)) B.satirlar.push(_bosSatir(kdvVars));
  }

  function silDugmesi(i) {
    var s = B.satirlar[i];
    return _satirBos(s) && i === B.satirlar.length - 1 ? '' : '<button type="button" class="btn mini s-sil" title="Satırı sil">✕</button>';
  }
  function satirHtml(s, i) {
    var g = function (k, sinif, ek) { return '<input type="text" data-k="' + k + '" class="' + (sinif || '') + '" value="' + esc(s[k]) + '"' + (ek || '') + '>'; };
    return '<tr data-i="' + i + '"><td class="soluk orta">' + (i + 1) + '</td>' +
      '<td class="mono soluk s-kod" style="font-size:12px">' + esc(s.stok_kod || (s.stok_id ? '#' + s.stok_id : '')) + '</td>' +
      '<td>' + g('aciklama', 's-ac', ' placeholder="Stok adı, kodu, barkodu ya da serbest metin"') + '</td>' +
      '<td>' + g('miktar', 'sag mono', ' inputmode="decimal" data-bicim="sayi"') + '</td>' +
      '<td>' + g('birim', '', ' list="bBirimler"') + '</td>' +
      '<td>' + g('fiyat', 'sag mono', ' inputmode="decimal" data-bicim="fiyat" placeholder="0,00"') + '</td>' +
      '<td>' + g('iskonto_oran', 'sag mono', ' inputmode="decimal" data-bicim="sayi" placeholder="0"') + '</td>' +
      '<td><select data-k="kdv_oran">' + kdvSec(s.kdv_oran) + '</select></td>' +
      '<td class="sag mono s-tutar"></td>' +
      '<td class="s-islem">' + silDugmesi(i) + '</td></tr>';
  }
  // satırın açıklama alanındaki stok araması
  function satirBagla(tr) {
    var g = $('input.s-ac', tr);
    otoTamamla(g, {
      ara: function (q) { return apiGet('/k/stok', { q: q, aktif: 1, limit: 15 }); },
      etiket: function (s) { return s.ad; },
      alt: function (s) { return [s.kod, s.barkod, 'Stok: ' + miktar(s.miktar) + ' ' + (s.birim || '')].filter(Boolean).join(' · '); },
      sag: function (s) { return tl(fiyatOf(s)); },
      sec: function (s) {
        var i = Number(tr.dataset.i);
        var var_ = B.satirlar.findIndex(function (r, j) { return j !== i && r.stok_id && Number(r.stok_id) === Number(s.id); });
        if (var_ >= 0 && !B.satirlar[i].stok_id) { B.satirlar.splice(i, 1); stokEkle(s); return; }
        stokaBagla(i, s); kirlet(); satirlariCiz();
        var m = $('tr[data-i="' + i + '"] [data-k="miktar"]', tbody);
        if (m) { m.focus(); m.select(); }
      }
    });
  }
  function satirlariCiz() {
    sonaBosSatir();
    tbody.innerHTML = B.satirlar.map(satirHtml).join('');
    $$('tr', tbody).forEach(satirBagla);
    hesapla();
  }

  tbody.addEventListener('input', function (e) {
    var k = e.target.dataset.k;
    if (!k) return;
    var tr = e.target.closest('tr'), i = Number(tr.dataset.i);
    B.satirlar[i][k] = e.target.value;
    kirlet();
    if (i === B.satirlar.length - 1 && !_satirBos(B.satirlar[i])) {
      // yazılan satır artık yedek satır değil: silme düğmesini alır, ardına yeni yedek satır gelir
      B.satirlar.push(_bosSatir(kdvVars));
      $('.s-islem', tr).innerHTML = silDugmesi(i);
      var gecici = document.createElement('tbody');
      gecici.innerHTML = satirHtml(B.satirlar[i + 1], i + 1);
      var yeniTr = gecici.firstChild;
      tbody.appendChild(yeniTr);
      satirBagla(yeniTr);
    }
    hesapla();
  });
  tbody.addEventListener('change', function (e) {
    if (e.target.tagName === 'SELECT' && e.target.dataset.k) {
      B.satirlar[Number(e.target.closest('tr').dataset.i)][e.target.dataset.k] = e.target.value;
      kirlet(); hesapla();
    }
  });
  tbody.addEventListener('click', function (e) {
    var b = e.target.closest('.s-sil');
    if (!b) return;
    B.satirlar.splice(Number(b.closest('tr').dataset.i), 1);
    kirlet(); satirlariCiz();
  });
  tbody.addEventListener('keydown', function (e) {
    if (e.key !== 'Enter' || e.defaultPrevented || e.ctrlKey || e.altKey) return;
    var g = e.target;
    if (!g.dataset || !g.dataset.k) return;
    var tr = g.closest('tr'), i = Number(tr.dataset.i);
    if (g.dataset.k === 'aciklama' && !B.satirlar[i].stok_id && g.value.trim()) {
      // okutulan barkod ya da yazılan kod ve Enter o stoğu satıra alır
      e.preventDefault();
      var v = g.value.trim();
      apiGet('/k/stok', { barkod: v }).then(function (l) {
        if (l && l.length === 1) {
          B.satirlar.splice(i, 1);
          stokEkle(l[0]);
        } else sonrakiHucre(g, tr, i);
      }).catch(function () { sonrakiHucre(g, tr, i); });
      return;
    }
    e.preventDefault();
    sonrakiHucre(g, tr, i);
  });
  function sonrakiHucre(g, tr, i) {
    var hucreler = $$('input, select', tr);
    var j = hucreler.indexOf(g);
    if (j >= 0 && j < hucreler.length - 1) { hucreler[j + 1].focus(); if (hucreler[j + 1].select) hucreler[j + 1].select(); return; }
    if (i === B.satirlar.length - 1) { sonaBosSatir(); satirlariCiz(); }
    var sonraki = $('tr[data-i="' + (i + 1) + '"] [data-k="aciklama"]', tbody);
    if (!sonraki) { B.satirlar.push(_bosSatir(kdvVars)); satirlariCiz(); sonraki = $('tr[data-i="' + (i + 1) + '"] [data-k="aciklama"]', tbody); }
    if (sonraki) sonraki.focus();
  }

  // hızlı ekleme alanı: barkod ya da kod ve Enter, ya da listeden bir stok
  var hizli = $('.b-hizli', el);
  otoTamamla(hizli, {
    ara: function (q) { return apiGet('/k/stok', { q: q, aktif: 1, limit: 15 }); },
    etiket: function (s) { return s.ad; },
    alt: function (s) { return [s.kod, s.barkod, 'Stok: ' + miktar(s.miktar) + ' ' + (s.birim || '')].filter(Boolean).join(' · '); },
    sag: function (s) { return tl(fiyatOf(s)); },
    sec: function (s) { hizli.value = ''; stokEkle(s); hizli.focus(); }
  });
  hizli.addEventListener('keydown', async function (e) {
    if (e.key !== 'Enter' || e.defaultPrevented) return;
    e.preventDefault();
    var v = hizli.value.trim();
    if (!v) return;
    try {
      var l = await apiGet('/k/stok', { barkod: v });
      if (l.length) { hizli.value = ''; stokEkle(l[0]); hizli.focus(); }
      else bildir('Bu barkod ya da kodla stok bulunamadı: ' + v, 'hata');
    } catch (h) { bildir(h.message, 'hata'); }
  });

  // başlık alanları
  noG.addEventListener('input', function () { B.no = noG.value; kirlet(); });
  tarihG.addEventListener('change', function () { B.tarih = tarihG.value; kirlet(); noOnizle(); });
  vadeG.addEventListener('change', function () { B.vade = vadeG.value; kirlet(); });
  $('.b-kdvdahil', el).addEventListener('change', function (e) {
    B.kdv_dahil = Number(e.target.value);
    $('table.satir th:nth-child(6)', el).textContent = 'Fiyat' + (B.kdv_dahil ? ' (KDV dahil)' : '');
    kirlet(); hesapla();
  });
  if (fatura) {
    $('.b-tev', el).addEventListener('change', function (e) { B.tev = e.target.value; kirlet(); hesapla(); });
    $('.b-proforma', el).addEventListener('change', function (e) { B.proforma = e.target.checked ? 1 : 0; kirlet(); });
  }
  $('.b-durum', el).addEventListener('change', function (e) { B.durum = e.target.value; kirlet(); durumGoster(); });
  $('.b-teslim', el).addEventListener('input', function (e) { B.teslim_adresi = e.target.value; kirlet(); });
  $('.b-aciklama', el).addEventListener('input', function (e) { B.aciklama = e.target.value; kirlet(); });

  function durumGoster() {
    var d = DURUM_ROZET[B.durum] || [B.durum, ''];
    $('.b-durum-rozet', el).innerHTML = '<span class="rozet ' + esc(d[1]) + '">' + esc(d[0]) + '</span>' + (B.proforma ? ' <span class="rozet sari">Proforma</span>' : '');
  }
  durumGoster();

  function tevkifat() {
    if (!fatura) return [0, 10];
    var p = String(B.tev || '0/10').split('/');
    var pay = Math.trunc(Number(p[0]) || 0), payda = Math.trunc(Number(p[1]) || 10) || 10;
    return [pay, payda];
  }

  // açıklaması ve stoğu olmayan ama miktar, fiyat ya da iskonto yazılmış satırların
  // sıra numaraları: sunucu böyle satırı belgeye almaz
  function sahipsizSatirlar() {
    var l = [];
    B.satirlar.forEach(function (s, i) {
      if (!_satirBos(s)) return;
      var m = String(s.miktar || '').trim();
      if (String(s.fiyat || '').trim() || String(s.iskonto_oran || '').trim() || (m && m !== '1')) l.push(i + 1);
    });
    return l;
  }
  function sahipsizMetin(l) {
    return (l.length === 1 ? l[0] + '. satırın' : l.join(', ') + '. satırların') + ' açıklaması ve stoğu yok';
  }

  // satırlar sunucunun tutacağı gibi; ilk satır hatasını fırlatır
  function temizSatirlar() {
    var l = [];
    B.satirlar.forEach(function (s, i) {
      var t;
      try { t = _satirTemiz(s, i + 1); } catch (e) {
        if (/^Geçersiz sayı/.test(e.message)) throw new Error((i + 1) + '. satır: ' + e.message);
        throw e;
      }
      if (t) { t._i = i; l.push(t); }
    });
    return l;
  }

  // canlı toplamlar, sunucunun hesaplayacağı gibi
  function hesapla() {
    var l;
    $$('tr', tbody).forEach(function (tr) { tr.classList.remove('hatali'); });
    try { l = temizSatirlar(); } catch (e) {
      toplamKutu.innerHTML = '<span class="kirmizi" style="grid-column:1/-1">' + esc(e.message) + '</span>';
      $$('.s-tutar', tbody).forEach(function (c) { c.textContent = ''; });
      return null;
    }
    var tv = tevkifat();
    var t = belgeHesapla(l, B.kdv_dahil, tv[0], tv[1]);
    $$('.s-tutar', tbody).forEach(function (c) { c.textContent = ''; });
    l.forEach(function (s) { var c = $('tr[data-i="' + s._i + '"] .s-tutar', tbody); if (c) c.textContent = para(s.tutar); });
    var satir = function (ad, deger, anahtar, sinif) {
      return '<span class="' + (sinif || '') + '">' + esc(ad) + '</span><span class="mono sag ' + (sinif || '') + '"' + (anahtar ? ' data-t="' + anahtar + '"' : '') + '>' + esc(deger) + '</span>';
    };
    var h = satir('Ara Toplam', tl(t.ara_toplam), 'ara_toplam');
    if (t.iskonto_toplam) h += satir('İskonto', '− ' + tl(t.iskonto_toplam), 'iskonto_toplam');
    else h += '<span hidden data-t="iskonto_toplam">' + esc(tl(0)) + '</span>';
    kdvKirilim(l).forEach(function (k) { h += satir('KDV %' + miktar(k.oran) + ' (matrah ' + para(k.matrah) + ')', tl(k.kdv), '', 'soluk'); });
    h += satir('KDV Toplam', tl(t.kdv_toplam), 'kdv_toplam');
    h += satir('Genel Toplam', tl(t.genel_toplam), 'genel_toplam', fatura && tv[0] > 0 ? 'kalin' : 'genel');
    if (fatura && tv[0] > 0) {
      h += satir('Tevkifat (' + tv[0] + '/' + tv[1] + ')', '− ' + tl(t.tevkifat_tutar), 'tevkifat_tutar');
      h += satir('Ödenecek', tl(t.odenecek), 'odenecek', 'genel');
    } else h += '<span hidden data-t="tevkifat_tutar">' + esc(tl(0)) + '</span><span hidden data-t="odenecek">' + esc(tl(t.odenecek)) + '</span>';
    var sahipsiz = sahipsizSatirlar();
    if (sahipsiz.length) h += '<span class="b-sahipsiz">⚠ ' + esc(sahipsizMetin(sahipsiz)) + '; kaydedilirse belgeye alınmaz.</span>';
    $$('tr', tbody).forEach(function (tr) { tr.classList.toggle('sahipsiz', sahipsiz.indexOf(Number(tr.dataset.i) + 1) >= 0); });
    if (B.sunucu && !kirli && (B.sunucu.odemeler || []).length) {
      var kalan = paraYuvarla(Number(B.sunucu.odenecek) - Number(B.sunucu.odenen));
      h += satir('Ödenen', tl(B.sunucu.odenen), 'odenen', 'soluk') + satir('Kalan', tl(kalan), 'kalan', kalan > 0.004 ? 'kirmizi kalin' : 'yesil');
    }
    toplamKutu.innerHTML = h;
    return t;
  }

  // kaynak belge ve bu belgeden oluşturulanlara bağlantılar, bağlı ödemeler
  function baglarCiz() {
    var d = B.sunucu, kap = $('.b-baglar', el), od = $('.b-odemeler', el);
    if (!d) { kap.innerHTML = ''; od.innerHTML = ''; return; }
    var h = '';
    if (d.kaynak) h += '<div>Kaynak belge: <a href="#/belge/' + esc(d.kaynak.id) + '">' + esc(d.kaynak.no) + '</a> <span class="soluk">(' + esc(d.kaynak.etiket) + ')</span></div>';
    if ((d.cocuklar || []).length) {
      h += '<div>Bu belgeden oluşturulanlar: ' + d.cocuklar.map(function (c) {
        return '<a href="#/belge/' + esc(c.id) + '">' + esc(c.no) + '</a> <span class="soluk">(' + esc(c.etiket) + ', ' + esc(tarihTR(c.tarih)) + ')</span>';
      }).join(', ') + '</div>';
    }
    if (d.olusturan) h += '<div class="soluk" style="font-size:12px">Oluşturan: ' + esc(d.olusturan) + (d.guncelleme ? ' · Son değişiklik: ' + esc(tarihSaat(d.guncelleme)) : '') + '</div>';
    kap.innerHTML = h;
    if ((d.odemeler || []).length) {
      od.innerHTML = '<div class="kalin" style="margin-bottom:4px">Bağlı ödemeler</div><table class="t"><thead><tr><th>Tarih</th><th>İşlem</th><th>Şekil</th><th class="sag">Tutar</th></tr></thead><tbody>' +
        d.odemeler.map(function (o) {
          return '<tr><td>' + esc(tarihTR(o.tarih)) + '</td><td>' + esc(_FIN_TUR[o.tur] || o.tur) + '</td><td>' + esc(o.odeme_sekli || '') + '</td><td class="sag mono">' + esc(tl(o.tutar)) + '</td></tr>';
        }).join('') + '</tbody></table>';
    } else od.innerHTML = '';
  }
  baglarCiz();

  // sunucunun aldığı belge gövdesi
  function govde() {
    var l = temizSatirlar();
    if (!l.length) throw new Error('Belgeye en az bir satır ekleyin');
    if (!B.cari || !B.cari.id) { secici.odak(); throw new Error('Lütfen bir cari seçin'); }
    var son = -1;
    B.satirlar.forEach(function (s, i) { if (!_satirBos(s)) son = i; });
    var satirlar = B.satirlar.slice(0, son + 1).map(function (s, i) {
      var t = l.find(function (x) { return x._i === i; });
      if (!t) return { aciklama: '' };
      return { stok_id: t.stok_id, aciklama: t.aciklama, miktar: t.miktar, birim: t.birim, fiyat: t.fiyat, iskonto_oran: t.iskonto_oran, kdv_oran: t.kdv_oran };
    });
    var tv = tevkifat();
    var g = {
      tur: B.tur, yon: B.yon, tarih: tarihG.value || bugun(), vade: vadeG.value || '', cari_id: B.cari.id,
      kdv_dahil: B.kdv_dahil, proforma: fatura ? B.proforma : 0, tevkifat_pay: tv[0], tevkifat_payda: tv[1], durum: B.durum,
      aciklama: B.aciklama, teslim_adresi: B.teslim_adresi, satirlar: satirlar
    };
    if (noG.value.trim()) g.no = noG.value.trim();
    if (B.saat) g.saat = B.saat;
    return g;
  }

  // kaydeder; sunucunun geri okuduğu belgeyi verir
  async function kaydet() {
    if (kaydediliyor) return null;
    _girdiBicimle(document.activeElement);
    var g;
    try { g = govde(); } catch (e) { bildir(e.message, 'hata'); return null; }
    var sahipsiz = sahipsizSatirlar();
    if (sahipsiz.length) {
      kaydediliyor = true;
      var tamam = await onayla(sahipsizMetin(sahipsiz) + '; kaydedilirse ' + (sahipsiz.length === 1 ? 'bu satır' : 'bu satırlar') +
        ' belgeye alınmaz. Yine de kaydedilsin mi?', { baslik: 'Açıklamasız satır', evet: 'Satırsız kaydet', hayir: 'Düzenlemeye dön' });
      kaydediliyor = false;
      if (!tamam) return null;
    }
    kaydediliyor = true;
    $$('.b-dugmeler button', el).forEach(function (x) { x.disabled = true; });
    try {
      var r = B.id ? await apiPut('/belge/' + B.id, g) : await apiPost('/belge', g);
      var d = await apiGet('/belge/' + r.id);
      kirli = false;
      bildir(d.no + ' kaydedildi');
      if (!B.id) {
        if (sy.gecerli()) _git('#/belge/' + d.id);
      } else if (sy.gecerli()) {
        _editorCiz(sy, _belgedenDurum(d, kdvVars), kdvVars);
      }
      return d;
    } catch (e) {
      bildir(e.message, 'hata');
      return null;
    } finally {
      kaydediliyor = false;
      $$('.b-dugmeler button', el).forEach(function (x) { x.disabled = false; });
    }
  }

  async function yazdir() {
    var d = B.sunucu;
    if (!d || kirli) { d = await kaydet(); if (!d) return; }
    belgeYazdir(d);
  }

  async function donustur(hedef) {
    if (kirli && !await kaydet()) return;
    var hedefAd = turAd(hedef, B.yon);
    if (!await onayla(B.no + ' numaralı ' + etiket.toLocaleLowerCase('tr-TR') + ' ' + hedefAd.toLocaleLowerCase('tr-TR') + ' belgesine dönüştürülsün mü? Kaynak belge kapanır.', { baslik: 'Dönüştür', tehlike: false, evet: 'Dönüştür' })) return;
    try {
      var r = await apiPost('/belge/' + B.id + '/donustur', { hedef: hedef });
      var d = await apiGet('/belge/' + r.id);
      bildir(d.no + ' oluşturuldu (' + d.etiket + ')');
      _git('#/belge/' + d.id);
    } catch (e) { bildir(e.message, 'hata'); }
  }

  async function sil() {
    if (!yonetici()) { bildir('Silme işlemi için yönetici yetkisi gerekir', 'hata'); return; }
    if (!await onayla('"' + B.no + '" numaralı ' + etiket.toLocaleLowerCase('tr-TR') + ' kalıcı olarak silinsin mi? Bu işlem geri alınamaz.', { baslik: 'Belgeyi sil', evet: 'Sil' })) return;
    try {
      await apiDel('/belge/' + B.id);
      kirli = false;
      bildir(B.no + ' silindi');
      _git('#/belgeler/' + B.tur + '/' + B.yon);
    } catch (e) { bildir(e.message, 'hata'); }
  }

  // kayıtlı faturanın açık kalanı için bu faturaya bağlı tahsilat ya da ödeme
  var odemeTur = B.yon === 'satis' || B.yon === 'alis_iade' ? 'tahsilat' : 'odeme';
  var acikKalan = B.sunucu ? paraYuvarla(Number(B.sunucu.odenecek) - Number(B.sunucu.odenen || 0)) : 0;
  var odemeAlinir = fatura && B.id && B.durum !== 'iptal' && !B.proforma && acikKalan > 0.004 && (!kasiyer() || odemeTur === 'tahsilat');
  async function odemeAl() {
    // değişmişse önce kaydedilir; kalan, sunucunun sakladığı faturadan
    var d0 = B.sunucu;
    if (kirli) { d0 = await kaydet(); if (!d0) return; }
    var kalan = paraYuvarla(Number(d0.odenecek) - Number(d0.odenen || 0));
    if (!(kalan > 0.004)) { bildir(d0.no + ' faturasının açık kalanı yok', 'bilgi'); return; }
    var r = await finansFormu({ tur: odemeTur, cari: B.cari, belge_id: B.id, tutar: kalan, aciklama: d0.no + ' numaralı fatura' });
    if (!r || !sy.gecerli()) return;
    try { var d = await apiGet('/belge/' + B.id); if (sy.gecerli()) _editorCiz(sy, _belgedenDurum(d, kdvVars), kdvVars); } catch (e) { bildir(e.message, 'hata'); }
  }

  var dk = $('.b-dugmeler', el);
  _dugmeler(dk, [
    { metin: 'Kaydet', sinif: 'ana-btn b-kaydet', baslik: 'Kaydet (Ctrl+S)', tik: kaydet },
    { metin: 'Yazdır', sinif: 'b-yazdir', baslik: 'Yazdır (Ctrl+P)', tik: yazdir },
    odemeAlinir ? { metin: odemeTur === 'tahsilat' ? '💰 Tahsilat' : '💸 Ödeme', sinif: 'b-odeme-al', baslik: 'Kalan ' + tl(acikKalan) + ' için bu faturaya bağlı ' + (odemeTur === 'tahsilat' ? 'tahsilat' : 'ödeme'), tik: odemeAl } : null
  ].concat(B.id && B.durum !== 'iptal' ? (DONUSUM[B.tur] || []).map(function (h) {
    return { metin: '→ ' + turAd(h, B.yon), sinif: 'b-donustur', baslik: 'Bu belgeden ' + turAd(h, B.yon) + ' oluştur', tik: function () { donustur(h); } };
  }) : []).concat([
    B.id ? { metin: '+ Yeni', sinif: 'b-yeni', baslik: 'Yeni ' + etiket, tik: function () { _git('#/belge/' + B.tur + '/' + B.yon + '/yeni'); } } : null,
    B.id && yonetici() ? { metin: 'Sil', sinif: 'tehlike b-sil', tik: sil } : null
  ]));

  satirlariCiz();
  if (B.sunucu) {
    // kayıtlı belge sunucunun sakladığı toplamları gösterir
    ['ara_toplam', 'iskonto_toplam', 'kdv_toplam', 'genel_toplam', 'tevkifat_tutar', 'odenecek'].forEach(function (k) {
      var c = $('[data-t="' + k + '"]', toplamKutu);
      if (c) c.textContent = (k === 'iskonto_toplam' || k === 'tevkifat_tutar') && Number(B.sunucu[k]) ? '− ' + tl(B.sunucu[k]) : tl(B.sunucu[k]);
    });
  }
  _BELGE = { el: el, kaydet: kaydet, yazdir: yazdir, stokEkle: stokEkle, kirli: function () { return kirli; }, birak: function () { kirli = false; } };
  setTimeout(function () {
    if (!sy.gecerli()) return;
    if (!B.cari) secici.odak(); else if (!B.id) hizli.focus();
  }, 0);
}

// Düzenleyicinin kısayolları: Ctrl+S kaydeder, Ctrl+P yazdırır.
document.addEventListener('keydown', function (e) {
  var acikModal = document.querySelector('#modalKatman .modal-arka');
  if (_BELGE && document.contains(_BELGE.el) && $('.belge-kart', _BELGE.el) && !acikModal && (e.ctrlKey || e.metaKey) && !e.altKey) {
    var k = e.key.toLowerCase();
    if (k === 's') { e.preventDefault(); _BELGE.kaydet(); return; }
    if (k === 'p') { e.preventDefault(); _BELGE.yazdir(); return; }
  }
});

// Kaydedilmemiş bir belgeden başka bir sayfaya geçerken sorar. Bu dinleyici
// yönlendiriciden önce kaydolur: eski adresi geri koyar, böylece yönlendirici
// sayfayı çizmez; kullanıcı çıkmayı seçerse yeni adrese gidilir.
window.addEventListener('hashchange', function (e) {
  if (!_BELGE || !document.contains(_BELGE.el) || !$('.belge-kart', _BELGE.el) || !_BELGE.kirli()) return;
  var hedef = location.hash;
  history.replaceState(null, '', e.oldURL);
  onayla('Bu belgedeki değişiklikler kaydedilmedi. Kaydetmeden çıkılsın mı?', { baslik: 'Kaydedilmemiş değişiklikler', evet: 'Kaydetmeden çık', hayir: 'Düzenlemeye dön' })
    .then(function (evet) { if (evet && _BELGE) { _BELGE.birak(); location.hash = hedef; } });
});

window.addEventListener('beforeunload', function (e) {
  if (_BELGE && document.contains(_BELGE.el) && $('.belge-kart', _BELGE.el) && _BELGE.kirli()) { e.preventDefault(); e.returnValue = ''; }
});

/* ---------- Panel, kasiyer paneli, raporlar ve ekstreler ---------- */

/* ---------- Yardımcılar ---------- */

// Gösterge kutusunu bir bağlantı olarak verir (kutuya tıklayınca sayfası açılır).
function _kpiBag(hash, ad, degerHtml, alt, renk) {
  return kpi(ad, degerHtml, alt, renk).replace(/^<div/, '<a class="kpi-bag" href="' + esc(hash) + '"').replace(/<\/div>$/, '</a>');
}
function _tlHtml(v) { return '<span class="mono' + (Number(v) < 0 ? ' kirmizi' : '') + '">' + esc(tl(Number(v) || 0)) + '</span>'; }
function _donemMetni(bas, bit) {
  if (bas && bas <= '1900-01-01') bas = '';
  if (bit && bit >= '2999-12-31') bit = '';
  if (!bas && !bit) return 'Tüm zamanlar';
  return (bas ? tarihTR(bas) : '…') + ' – ' + (bit ? tarihTR(bit) : '…');
}
// Tablo kolonundan yazdırma kolonu: hücre metni kolon türüne göre biçimlenir.
function _yazKolon(k) {
  var bicim = function (r) {
    var v = r[k.ad];
    if (typeof k.yaz === 'function') return k.yaz(r);
    if (v === null || v === undefined || v === '') return '';
    switch (k.tur) {
      case 'para': return para(v);
      case 'tl': return tl(v);
      case 'miktar': case 'sayi': return miktar(v);
      case 'tarih': return tarihTR(v);
      case 'bakiye': return bakiyeMetin(v);
      default: return String(v);
    }
  };
  return { ad: k.ad, baslik: k.baslik, sag: sagMi(k), bicim: bicim };
}
// Dip satırı, yazdırma için: toplamı olan kolonların toplamı, ilk kolonda "Toplam".
function _yazAlt(kolonlar, satirlar, ozel) {
  var alt = {};
  kolonlar.forEach(function (k, i) {
    if (ozel && ozel[k.ad] !== undefined) { alt[k.ad] = ozel[k.ad]; return; }
    if (k.toplam) {
      var t = satirlar.reduce(function (s, r) { return s + (Number(r[k.ad]) || 0); }, 0);
      alt[k.ad] = k.tur === 'miktar' || k.tur === 'sayi' ? miktar(Math.round(t * 1000) / 1000) : k.tur === 'bakiye' ? bakiyeMetin(r2(t)) : para(r2(t));
    } else if (i === 0) alt[k.ad] = 'Toplam (' + satirlar.length + ')';
  });
  return alt;
}
function _dosyaAdi(ad) {
  return String(ad || 'rapor').toLocaleLowerCase('tr-TR').replace(/ç/g, 'c').replace(/ğ/g, 'g').replace(/ı/g, 'i').replace(/ö/g, 'o')
    .replace(/ş/g, 's').replace(/ü/g, 'u').replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '') || 'rapor';
}

/* ---------- Panel ---------- */

// Yönetici ve kullanıcının ana sayfası: günün, ayın ve yılın göstergeleri, on iki
// aylık grafik ve kısa listeler.
async function sayfaPanel(kap, p) {
  var sy = _sayfa(kap, p), el = sy.el;
  baslik('Panel');
  el.innerHTML = '<div class="bos">Yükleniyor…</div>';
  var v;
  try { v = await apiGet('/rapor/ozet'); } catch (e) { if (e.kod === 401) throw e; if (sy.gecerli()) _hataKutusu(el, e); return; }
  if (!sy.gecerli()) return;
  var saat = new Date().getHours();
  var selam = saat < 6 ? 'İyi geceler' : saat < 12 ? 'Günaydın' : saat < 18 ? 'İyi günler' : 'İyi akşamlar';
  var ay = AYLAR[Number(bugun().slice(5, 7)) - 1] || '';
  var cek = (Number(v.cek_alinan) || 0);
  el.innerHTML =
    '<div class="panel-selam"><div><h2>' + esc(selam) + ', ' + esc(S.kul ? S.kul.ad : '') + '</h2>' +
    '<div class="soluk">' + esc(S.firma ? S.firma.unvan : '') + ' · ' + esc(tarihTR(bugun())) + '</div></div>' +
    '<div class="panel-sayilar soluk">' + esc(v.cari_sayi) + ' aktif cari · ' + esc(v.stok_sayi) + ' aktif stok</div></div>' +
    '<div class="kpi kpi-panel" id="panelKpi">' +
    _kpiBag('#/belgeler/fatura/satis', 'Bugünkü satış', _tlHtml(v.bugun_satis), tarihTR(bugun()), 'var(--turuncu)') +
    _kpiBag('#/belgeler/fatura/satis', 'Bu ay satış', _tlHtml(v.ay_satis), ay + ' · yıl: ' + tl(v.yil_satis), 'var(--brand2)') +
    _kpiBag('#/belgeler/fatura/alis', 'Bu ay alış', _tlHtml(v.ay_alis), ay, 'var(--info)') +
    _kpiBag('#/kasalar', 'Kasa', _tlHtml(v.kasa), 'Tüm kasalar', 'var(--ok)') +
    _kpiBag('#/bankalar', 'Banka', _tlHtml(v.banka), 'Tüm banka hesapları', 'var(--brand)') +
    _kpiBag('#/rapor/cari_bakiye', 'Alacaklarımız', _tlHtml(v.alacak), 'Bize borçlu cariler', 'var(--warn)') +
    _kpiBag('#/rapor/cari_bakiye', 'Borçlarımız', _tlHtml(v.borc), 'Borçlu olduğumuz cariler', 'var(--err)') +
    _kpiBag('#/cekler', 'Portföydeki çekler', _tlHtml(cek), 'Verilen: ' + tl(v.cek_verilen), '#8b5cf6') +
    '</div>' +
    '<div class="kart"><div class="kart-bas"><h3>Son 12 ay: satış ve alış</h3><a class="soluk" href="#/rapor/satis_analiz">Satış analizi ›</a></div><div class="kart-govde" id="panelGrafik"></div></div>' +
    '<div class="iz2 panel-listeler">' +
    _panelKart('Son belgeler', 'pSonBelge', '#/belgeler/fatura/satis', 'Tümü') +
    _panelKart('Borçlu cariler', 'pBorclu', '#/rapor/cari_bakiye', 'Bakiye listesi') +
    _panelKart('Kritik stok', 'pKritik', '#/stoklar', 'Stoklar') +
    _panelKart('Vadesi yaklaşan çek ve senetler', 'pCek', '#/cekler', 'Portföy') +
    _panelKart('Yılın en çok satanları', 'pEnCok', '#/rapor/satis_analiz', 'Satış analizi') +
    _panelKart('Son kasa ve banka hareketleri', 'pHareket', '#/finans', 'Para hareketleri') +
    '</div>';
  var aylar = v.aylik || [];
  if (!aylar.some(function (a) { return Number(a.satis) || Number(a.alis); })) {
    $('#panelGrafik', el).innerHTML = '<div class="bos"><div class="bos-ikon">📊</div><div>Son on iki ayda fatura yok; ilk satış faturanızla grafik dolmaya başlar.</div></div>';
  } else cubukGrafik($('#panelGrafik', el), aylar.map(function (a) {
    var m = Number(String(a.ay).slice(5, 7));
    return { etiket: (AYLAR[m - 1] || a.ay).slice(0, 3) + (m === 1 ? ' ' + String(a.ay).slice(2, 4) : ''), degerler: [a.satis, a.alis] };
  }), { seriler: [{ ad: 'Satış', renk: 'var(--brand2)' }, { ad: 'Alış', renk: 'var(--turuncu)' }] });
  tablo($('#pSonBelge', el), {
    kolonlar: [
      { ad: 'tarih', baslik: 'Tarih', tur: 'tarih' }, { ad: 'no', baslik: 'No', sinif: 'nowrap mono' },
      { ad: 'etiket', baslik: 'Tür', sinif: 'nowrap' }, { ad: 'cari_unvan', baslik: 'Cari' }, { ad: 'genel_toplam', baslik: 'Tutar', tur: 'para' }
    ],
    satirlar: v.son_belgeler || [], bos: 'Henüz belge yok', tik: function (r) { _git('#/belge/' + r.id); },
    satirSinif: function (r) { return r.durum === 'iptal' ? 'pasif' : ''; }
  });
  tablo($('#pBorclu', el), {
    kolonlar: [
      { ad: 'unvan', baslik: 'Cari' }, { ad: 'tel', baslik: 'Telefon', sinif: 'nowrap' },
      { ad: 'son_tahsilat', baslik: 'Son tahsilat', tur: 'tarih' }, { ad: 'bakiye', baslik: 'Bakiye', tur: 'bakiye' }
    ],
    satirlar: v.borclu_cariler || [], bos: 'Borçlu cari yok', tik: function (r) { _git('#/cari/' + r.id); }
  });
  tablo($('#pKritik', el), {
    kolonlar: [
      { ad: 'ad', baslik: 'Stok' }, { ad: 'miktar', baslik: 'Eldeki', tur: 'miktar' },
      { ad: 'min_stok', baslik: 'Kritik', tur: 'miktar' }, { ad: 'birim', baslik: 'Birim' }
    ],
    satirlar: v.kritik || [], bos: 'Kritik seviyede stok yok', tik: function (r) { _git('#/stok/' + r.id); }
  });
  tablo($('#pCek', el), {
    kolonlar: [
      { ad: 'vade', baslik: 'Vade', html: function (r) { return '<span class="nowrap' + (r.vade < bugun() ? ' kirmizi' : '') + '">' + esc(tarihTR(r.vade)) + '</span> <small class="soluk">' + esc(gunMetni(r.vade)) + '</small>'; } },
      { ad: 'no', baslik: 'No', sinif: 'mono' },
      { ad: 'yon', baslik: 'Yön', html: function (r) { return r.yon === 'verilen' ? '<span class="rozet turuncu">Verilen</span>' : '<span class="rozet mavi">Alınan</span>'; } },
      { ad: 'cari_unvan', baslik: 'Cari' }, { ad: 'tutar', baslik: 'Tutar', tur: 'para' }
    ],
    satirlar: v.yaklasan_cek || [], bos: '15 gün içinde vadesi gelen çek ya da senet yok', tik: function () { _git('#/cekler'); }
  });
  tablo($('#pEnCok', el), {
    kolonlar: [{ ad: 'ad', baslik: 'Stok' }, { ad: 'miktar', baslik: 'Miktar', tur: 'miktar' }, { ad: 'tutar', baslik: 'Tutar (KDV hariç)', tur: 'para' }],
    satirlar: v.en_cok_satan || [], bos: 'Bu yıl stoklu satış yok', tik: function (r) { _git('#/stok/' + r.id); }
  });
  tablo($('#pHareket', el), {
    kolonlar: [
      { ad: 'tarih', baslik: 'Tarih', tur: 'tarih' }, { ad: 'islem', baslik: 'İşlem' }, { ad: 'hesap_ad', baslik: 'Hesap' },
      { ad: 'cari_unvan', baslik: 'Cari' },
      { ad: 'giris', baslik: 'Tutar', html: function (r) { var g = Number(r.giris) || 0, c = Number(r.cikis) || 0; return g ? '<span class="mono yesil">+' + esc(para(g)) + '</span>' : '<span class="mono kirmizi">−' + esc(para(c)) + '</span>'; } }
    ],
    satirlar: v.son_hareketler || [], bos: 'Kasa ve banka hareketi yok', tik: function (r) { _git('#/hesap/' + r.hesap_tur + '/' + r.hesap_id); }
  });
}
function _panelKart(baslikMetni, id, hash, bag) {
  return '<div class="kart"><div class="kart-bas"><h3>' + esc(baslikMetni) + '</h3><a class="soluk" href="' + esc(hash) + '">' + esc(bag) + ' ›</a></div>' +
    '<div class="kart-govde sifir" id="' + esc(id) + '"></div></div>';
}

/* ---------- Kasiyer paneli ---------- */

// Kasiyerin ana sayfası: satış kısayolları ve kendi günü.
async function sayfaKasiyerPanel(kap, p) {
  var sy = _sayfa(kap, p), el = sy.el;
  baslik('Satış Ekranı');
  var saat = new Date().getHours();
  var selam = saat < 12 ? 'Günaydın' : saat < 18 ? 'İyi günler' : 'İyi akşamlar';
  el.innerHTML = '<div class="panel-selam"><div><h2>' + esc(selam) + ', ' + esc(S.kul ? S.kul.ad : '') + '</h2>' +
    '<div class="soluk">' + esc(S.firma ? S.firma.unvan : '') + ' · ' + esc(tarihTR(bugun())) + '</div></div></div>' +
    '<div class="kasiyer-hizli">' +
    // Yalnızca sayfası olan kısayollar gösterilir.
    (typeof sayfaPos === 'function' ? '<a href="#/pos"><span>🛒</span>Hızlı Satış <small>F3</small></a>' : '') +
    (typeof sayfaBelge === 'function' ? '<a href="#/belge/fatura/satis/yeni"><span>🧾</span>Satış Faturası <small>F2</small></a>' : '') +
    (typeof finansFormu === 'function' ? '<button type="button" id="kpTahsilat"><span>💰</span>Tahsilat <small>F4</small></button>' : '') +
    '<a href="#/cariler"><span>👥</span>Cari Hesaplar</a>' +
    '<a href="#/stoklar"><span>📦</span>Stoklar</a>' +
    '<a href="#/rapor/kasiyer"><span>📊</span>Gün Sonu Raporu</a>' +
    '</div><div id="kpGun"><div class="bos">Yükleniyor…</div></div>';
  var kt = $('#kpTahsilat', el);
  if (kt) kt.onclick = function () { if (typeof hizliTahsilat === 'function') hizliTahsilat(); };
  var v;
  try { v = await apiGet('/rapor/kasiyer'); } catch (e) { if (e.kod === 401) throw e; if (sy.gecerli()) _hataKutusu($('#kpGun', el), e); return; }
  if (!sy.gecerli()) return;
  _kasiyerGunCiz($('#kpGun', el), v);
}
function _kasiyerGunCiz(kap, v) {
  kap.innerHTML = '<div class="kpi" id="kasiyerKpi">' +
    kpi('Bugünkü satışım', _tlHtml(v.satis), 'İadeler düşülmüş, KDV dahil', 'var(--turuncu)') +
    kpi('Satış faturası', '<span class="mono">' + esc(v.satis_adet) + '</span>', 'Bugün kesilen', 'var(--brand2)') +
    kpi('Tahsilatım', _tlHtml(v.tahsilat), 'Bugün alınan', 'var(--ok)') +
    '</div><div class="iz2"><div class="kart"><div class="kart-bas"><h3>Bugünkü belgelerim</h3></div><div class="kart-govde sifir kg-belge"></div></div>' +
    '<div class="kart"><div class="kart-bas"><h3>Bugünkü tahsilatlarım</h3></div><div class="kart-govde sifir kg-tahsilat"></div></div></div>';
  tablo($('.kg-belge', kap), {
    kolonlar: [{ ad: 'saat', baslik: 'Saat', sinif: 'mono' }, { ad: 'no', baslik: 'No', sinif: 'mono nowrap' }, { ad: 'etiket', baslik: 'Tür' },
      { ad: 'cari_unvan', baslik: 'Cari' }, { ad: 'genel_toplam', baslik: 'Tutar', tur: 'para' }],
    satirlar: v.belgeler || [], bos: 'Bugün belge kesmediniz', tik: function (r) { _git('#/belge/' + r.id); },
    satirSinif: function (r) { return r.durum === 'iptal' ? 'pasif' : ''; }
  });
  tablo($('.kg-tahsilat', kap), {
    kolonlar: [{ ad: 'cari_unvan', baslik: 'Cari' }, { ad: 'odeme_sekli', baslik: 'Ödeme şekli' }, { ad: 'tutar', baslik: 'Tutar', tur: 'para', toplam: true }],
    satirlar: v.tahsilatlar || [], bos: 'Bugün tahsilat almadınız'
  });
}

/* ---------- Rapor listesi ---------- */

// Raporlar: ad (sunucudaki adı), başlık, simge, açıklama; donem: dönem seçilir;
// kasiyer: kasiyere açık.
var RAPOR_LISTE = [
  { ad: 'cari_ekstre', baslik: 'Cari Hesap Ekstresi', ikon: '📒', aciklama: 'Bir carinin dönem hareketleri, devri ve yürüyen bakiyesi', donem: true, secim: 'cari', kasiyer: true },
  { ad: 'hesap_ekstre', baslik: 'Kasa / Banka Ekstresi', ikon: '🏦', aciklama: 'Bir kasa ya da banka hesabının giriş ve çıkışları', donem: true, secim: 'hesap' },
  { ad: 'stok_ekstre', baslik: 'Stok Ekstresi', ikon: '📦', aciklama: 'Bir stok kartının giriş, çıkış ve eldeki miktarı', donem: true, secim: 'stok', kasiyer: true },
  { ad: 'cari_bakiye', baslik: 'Cari Bakiye Listesi', ikon: '👥', aciklama: 'Bütün carilerin borç, alacak ve bakiyeleri' },
  { ad: 'stok_durum', baslik: 'Stok Durum ve Değer', ikon: '📊', aciklama: 'Eldeki miktarlar, alış ve satış fiyatıyla değerleri' },
  { ad: 'kdv', baslik: 'KDV Raporu', ikon: '🧮', aciklama: 'Hesaplanan ve indirilecek KDV, tevkifat ve ödenecek fark', donem: true },
  { ad: 'karzarar', baslik: 'Kâr / Zarar', ikon: '📈', aciklama: 'Ürün bazında satış, maliyet ve kâr; gelir ve giderlerle net kâr', donem: true },
  { ad: 'satis_analiz', baslik: 'Satış Analizi', ikon: '🏆', aciklama: 'En çok satış yapılan cariler ve en çok satan ürünler', donem: true },
  { ad: 'kasiyer', baslik: 'Gün Sonu Raporu', ikon: '🧾', aciklama: 'Bugün kendi kestiğiniz belgeler ve aldığınız tahsilatlar', kasiyer: true }
];
function _raporBul(ad) { return RAPOR_LISTE.filter(function (r) { return r.ad === ad; })[0] || null; }
function _raporIzinli(r) { return !kasiyer() || !!r.kasiyer; }

function sayfaRaporlar(kap, p) {
  baslik('Raporlar');
  var l = RAPOR_LISTE.filter(_raporIzinli);
  kap.innerHTML = '<div class="rapor-liste">' + l.map(function (r) {
    return '<a class="rapor-oge" href="#/rapor/' + esc(r.ad) + '"><span class="ro-ikon">' + esc(r.ikon) + '</span>' +
      '<span class="ro-metin"><b>' + esc(r.baslik) + '</b><small>' + esc(r.aciklama) + '</small></span><span class="ro-ok">›</span></a>';
  }).join('') + '</div>';
}

/* ---------- Rapor sayfası ---------- */

// Her raporun çizimi: v sunucunun yanıtı, o seçili süzgeçler. Verilen:
// {kpiler: [html], tablolar: [{baslik, kolonlar, satirlar, alt (yazdırma dip satırı)}], yazdir()}.
var _RAPOR_CIZ = {
  cari_ekstre: function (v) {
    var t = _ekstreTablosu('cari', v);
    return {
      baslik: (v.cari.kod ? v.cari.kod + ' · ' : '') + v.cari.unvan,
      kpiler: [kpi('Devir', bakiyeYaz(v.devir), tarihTR(v.bas) + ' öncesi'), kpi('Dönem borç', _tlHtml(v.toplam_borc), '', 'var(--err)'),
        kpi('Dönem alacak', _tlHtml(v.toplam_alacak), '', 'var(--ok)'), kpi('Bakiye', bakiyeYaz(v.bakiye), tarihTR(v.bit) + ' itibarıyla', 'var(--turuncu)')],
      tablolar: [t], yazdir: function () { return cariEkstreYazdir(v); }
    };
  },
  hesap_ekstre: function (v) {
    var t = _ekstreTablosu('hesap', v);
    return {
      baslik: v.hesap.ad,
      kpiler: [kpi('Devir', _tlHtml(v.devir), tarihTR(v.bas) + ' öncesi'), kpi('Dönem giriş', _tlHtml(v.toplam_giris), '', 'var(--ok)'),
        kpi('Dönem çıkış', _tlHtml(v.toplam_cikis), '', 'var(--err)'), kpi('Bakiye', _tlHtml(v.bakiye), tarihTR(v.bit) + ' itibarıyla', 'var(--turuncu)')],
      tablolar: [t], yazdir: function () { return hesapEkstreYazdir(v); }
    };
  },
  stok_ekstre: function (v) {
    var t = _ekstreTablosu('stok', v);
    var l = v.satirlar || [];
    var son = l.length ? l[l.length - 1].bakiye : v.devir;
    var b = v.stok.birim || '';
    return {
      baslik: (v.stok.kod ? v.stok.kod + ' · ' : '') + v.stok.ad,
      kpiler: [kpi('Devir', '<span class="mono">' + esc(miktar(v.devir)) + '</span> ' + esc(b), tarihTR(v.bas) + ' öncesi'),
        kpi('Dönem giriş', '<span class="mono">' + esc(miktar(v.toplam_giris)) + '</span> ' + esc(b), '', 'var(--ok)'),
        kpi('Dönem çıkış', '<span class="mono">' + esc(miktar(v.toplam_cikis)) + '</span> ' + esc(b), '', 'var(--err)'),
        kpi('Dönem sonu', '<span class="mono' + (Number(son) < 0 ? ' kirmizi' : '') + '">' + esc(miktar(son)) + '</span> ' + esc(b), tarihTR(v.bit) + ' itibarıyla', 'var(--turuncu)')],
      tablolar: [t]
    };
  },
  cari_bakiye: function (v) {
    return {
      kpiler: [kpi('Toplam borç', _tlHtml(v.borc), '', 'var(--err)'), kpi('Toplam alacak', _tlHtml(v.alacak), '', 'var(--ok)'),
        kpi('Net bakiye', bakiyeYaz(v.bakiye), (v.satirlar || []).length + ' cari', 'var(--turuncu)')],
      tablolar: [{
        kolonlar: [{ ad: 'kod', baslik: 'Kod', sinif: 'mono' }, { ad: 'unvan', baslik: 'Ünvan' },
          { ad: 'tur', baslik: 'Tür', html: function (r) { return esc(CARI_TUR[r.tur] || r.tur || ''); }, csv: function (r) { return CARI_TUR[r.tur] || r.tur; }, yaz: function (r) { return CARI_TUR[r.tur] || r.tur || ''; } },
          { ad: 'grup_ad', baslik: 'Grup' }, { ad: 'tel', baslik: 'Telefon', sinif: 'nowrap' },
          { ad: 'borc', baslik: 'Borç', tur: 'para', toplam: true }, { ad: 'alacak', baslik: 'Alacak', tur: 'para', toplam: true },
          { ad: 'bakiye', baslik: 'Bakiye', tur: 'bakiye', toplam: true }],
        satirlar: v.satirlar || [], tik: function (r) { _git('#/cari/' + r.id); },
        satirSinif: function (r) { return Number(r.aktif) ? '' : 'pasif'; }, bos: 'Bu süzgece uyan cari yok',
        alt: { borc: para(v.borc), alacak: para(v.alacak), bakiye: bakiyeMetin(v.bakiye) }
      }]
    };
  },
  stok_durum: function (v) {
    var l = v.satirlar || [];
    return {
      kpiler: [kpi('Stok kalemi', '<span class="mono">' + l.length + '</span>', 'Aktif kartlar'),
        kpi('Alış fiyatıyla değer', _tlHtml(v.deger_alis), '', 'var(--brand2)'),
        kpi('Satış fiyatıyla değer', _tlHtml(v.deger_satis), '', 'var(--ok)'),
        kpi('Kritik seviyede', '<span class="mono">' + l.filter(_kritikMi).length + '</span>', 'kalem', 'var(--err)')],
      tablolar: [{
        kolonlar: [{ ad: 'kod', baslik: 'Kod', sinif: 'mono' }, { ad: 'ad', baslik: 'Stok' }, { ad: 'grup_ad', baslik: 'Grup' },
          { ad: 'miktar', baslik: 'Miktar', tur: 'miktar' }, { ad: 'birim', baslik: 'Birim' },
          { ad: 'alis_fiyat', baslik: 'Alış fiyatı', tur: 'para' }, { ad: 'satis_fiyat', baslik: 'Satış fiyatı', tur: 'para' },
          { ad: 'deger_alis', baslik: 'Alış değeri', tur: 'para', toplam: true }, { ad: 'deger_satis', baslik: 'Satış değeri', tur: 'para', toplam: true }],
        satirlar: l, tik: function (r) { _git('#/stok/' + r.id); }, bos: 'Bu süzgece uyan stok yok',
        satirSinif: function (r) { return _kritikMi(r) ? 'kritik' : ''; },
        alt: { deger_alis: para(v.deger_alis), deger_satis: para(v.deger_satis) }
      }]
    };
  },
  kdv: function (v) {
    var tev = v.tevkifat || {};
    return {
      kpiler: [kpi('Hesaplanan KDV', _tlHtml(v.hesaplanan), 'Satışlar − satış iadeleri', 'var(--err)'),
        kpi('İndirilecek KDV', _tlHtml(v.indirilecek), 'Alışlar − alış iadeleri', 'var(--ok)'),
        kpi('Tevkifat', _tlHtml(r2((Number(v.satis_tevkifat) || 0))), 'Satışta · alışta: ' + tl(v.alis_tevkifat), 'var(--info)'),
        kpi(Number(v.fark) >= 0 ? 'Ödenecek KDV' : 'Devreden KDV', _tlHtml(Math.abs(Number(v.fark) || 0)), 'Dönem farkı', 'var(--turuncu)')],
      tablolar: [{
        kolonlar: [{ ad: 'yon', baslik: 'Yön', html: function (r) { return esc(YON_AD[r.yon] || r.yon); }, csv: function (r) { return YON_AD[r.yon] || r.yon; }, yaz: function (r) { return YON_AD[r.yon] || r.yon; } },
          { ad: 'kdv_oran', baslik: 'KDV %', tur: 'sayi' }, { ad: 'adet', baslik: 'Fatura', tur: 'sayi' },
          { ad: 'matrah', baslik: 'Matrah', tur: 'para' }, { ad: 'kdv', baslik: 'KDV', tur: 'para' },
          { ad: '_tev', baslik: 'Tevkifat (yön)', tur: 'para', sirala: false }],
        satirlar: (v.satirlar || []).map(function (r, i, l) {
          var ilk = !l.slice(0, i).some(function (x) { return x.yon === r.yon; });
          return Object.assign({}, r, { _tev: ilk && tev[r.yon] !== undefined ? tev[r.yon] : null });
        }),
        bos: 'Bu dönemde fatura yok'
      }]
    };
  },
  karzarar: function (v) {
    return {
      kpiler: [kpi('Net satış', _tlHtml(v.satis), 'KDV hariç', 'var(--brand2)'), kpi('Satılan malın maliyeti', _tlHtml(v.maliyet), 'Ağırlıklı ortalama alış', 'var(--warn)'),
        kpi('Brüt kâr', _tlHtml(v.brut_kar), '', 'var(--ok)'),
        kpi('Net kâr', _tlHtml(v.net_kar), '+ gelir ' + para(v.gelir) + ' − gider ' + para(v.gider) + ' − hizmet alımı ' + para(v.hizmet_alim), 'var(--turuncu)')],
      tablolar: [{
        kolonlar: [{ ad: 'kod', baslik: 'Kod', sinif: 'mono' }, { ad: 'ad', baslik: 'Stok' }, { ad: 'miktar', baslik: 'Miktar', tur: 'miktar' },
          { ad: 'satis', baslik: 'Net satış', tur: 'para', toplam: true }, { ad: 'birim_maliyet', baslik: 'Birim maliyet', tur: 'para' },
          { ad: 'maliyet', baslik: 'Maliyet', tur: 'para', toplam: true }, { ad: 'kar', baslik: 'Kâr', tur: 'para', toplam: true },
          { ad: 'kar_oran', baslik: 'Kâr %', tur: 'sayi' }],
        satirlar: v.satirlar || [], bos: 'Bu dönemde satış yok',
        tik: function (r) { if (r.stok_id) _git('#/stok/' + r.stok_id); },
        alt: { satis: para(v.satis), maliyet: para(v.maliyet), kar: para(v.brut_kar) }
      }, {
        baslik: 'Özet',
        kolonlar: [{ ad: 'kalem', baslik: 'Kalem', sirala: false }, { ad: 'tutar', baslik: 'Tutar', tur: 'para', sirala: false }],
        satirlar: [{ kalem: 'Net satış', tutar: v.satis }, { kalem: 'Satılan malın maliyeti', tutar: -v.maliyet }, { kalem: 'Brüt kâr', tutar: v.brut_kar },
          { kalem: 'Diğer gelirler', tutar: v.gelir }, { kalem: 'Genel giderler', tutar: -v.gider }, { kalem: 'Hizmet ve diğer alımlar', tutar: -v.hizmet_alim },
          { kalem: 'Net kâr', tutar: v.net_kar }]
      }]
    };
  },
  satis_analiz: function (v) {
    var cl = v.cariler || [], ul = v.urunler || [];
    var top = cl.reduce(function (s, r) { return s + (Number(r.toplam) || 0); }, 0);
    return {
      kpiler: [kpi('Satış yapılan cari', '<span class="mono">' + cl.length + '</span>', 'İlk 100'), kpi('Cari satışları', _tlHtml(r2(top)), 'KDV dahil, iadeler düşülmüş', 'var(--brand2)'),
        kpi('Satılan ürün', '<span class="mono">' + ul.length + '</span>', 'İlk 100', 'var(--ok)')],
      tablolar: [{
        baslik: 'En çok satış yapılan cariler',
        kolonlar: [{ ad: 'kod', baslik: 'Kod', sinif: 'mono' }, { ad: 'unvan', baslik: 'Ünvan' }, { ad: 'adet', baslik: 'Fatura', tur: 'sayi', toplam: true },
          { ad: 'toplam', baslik: 'Toplam (KDV dahil)', tur: 'para', toplam: true }],
        satirlar: cl, bos: 'Bu dönemde satış yok', tik: function (r) { _git('#/cari/' + r.id); }
      }, {
        baslik: 'En çok satan ürünler',
        kolonlar: [{ ad: 'kod', baslik: 'Kod', sinif: 'mono' }, { ad: 'ad', baslik: 'Stok' }, { ad: 'miktar', baslik: 'Miktar', tur: 'miktar' },
          { ad: 'tutar', baslik: 'Tutar (KDV hariç)', tur: 'para', toplam: true }],
        satirlar: ul, bos: 'Bu dönemde stoklu satış yok', tik: function (r) { _git('#/stok/' + r.id); }
      }]
    };
  },
  kasiyer: function (v) {
    return {
      kpiler: [kpi('Bugünkü satışım', _tlHtml(v.satis), 'İadeler düşülmüş, KDV dahil', 'var(--turuncu)'),
        kpi('Satış faturası', '<span class="mono">' + esc(v.satis_adet) + '</span>', '', 'var(--brand2)'), kpi('Tahsilatım', _tlHtml(v.tahsilat), '', 'var(--ok)')],
      tablolar: [{
        baslik: 'Bugünkü belgelerim',
        kolonlar: [{ ad: 'saat', baslik: 'Saat', sinif: 'mono' }, { ad: 'no', baslik: 'No', sinif: 'mono nowrap' }, { ad: 'etiket', baslik: 'Tür' },
          { ad: 'cari_unvan', baslik: 'Cari' }, { ad: 'genel_toplam', baslik: 'Tutar', tur: 'para' }],
        satirlar: v.belgeler || [], bos: 'Bugün belge kesmediniz', tik: function (r) { _git('#/belge/' + r.id); }
      }, {
        baslik: 'Bugünkü tahsilatlarım',
        kolonlar: [{ ad: 'cari_unvan', baslik: 'Cari' }, { ad: 'odeme_sekli', baslik: 'Ödeme şekli' }, { ad: 'tutar', baslik: 'Tutar', tur: 'para', toplam: true }],
        satirlar: v.tahsilatlar || [], bos: 'Bugün tahsilat almadınız'
      }]
    };
  }
};

// Ekstre tablosunun tanımı (cari, hesap ya da stok): en üstte devir satırı.
function _ekstreTablosu(tur, v) {
  var l = (v.satirlar || []).slice();
  var devir = { _devir: true, tarih: v.bas, islem: 'Devir', bakiye: v.devir };
  var kolonlar;
  if (tur === 'cari') {
    kolonlar = [{ ad: 'tarih', baslik: 'Tarih', tur: 'tarih', sirala: false }, { ad: 'belge_no', baslik: 'Belge No', sinif: 'mono nowrap', sirala: false },
      { ad: 'islem', baslik: 'İşlem', sirala: false }, { ad: 'aciklama', baslik: 'Açıklama', sirala: false }, { ad: 'vade', baslik: 'Vade', tur: 'tarih', sirala: false },
      { ad: 'borc', baslik: 'Borç', tur: 'para', toplam: true, sirala: false, html: _bosSifir('borc') },
      { ad: 'alacak', baslik: 'Alacak', tur: 'para', toplam: true, sirala: false, html: _bosSifir('alacak') },
      { ad: 'bakiye', baslik: 'Bakiye', tur: 'bakiye', sirala: false }];
  } else if (tur === 'hesap') {
    kolonlar = [{ ad: 'tarih', baslik: 'Tarih', tur: 'tarih', sirala: false }, { ad: 'islem', baslik: 'İşlem', sirala: false },
      { ad: 'belge_no', baslik: 'Belge No', sinif: 'mono nowrap', sirala: false }, { ad: 'cari_unvan', baslik: 'Cari', sirala: false },
      { ad: 'aciklama', baslik: 'Açıklama', sirala: false },
      { ad: 'giris', baslik: 'Giriş', tur: 'para', toplam: true, sirala: false, html: _bosSifir('giris') },
      { ad: 'cikis', baslik: 'Çıkış', tur: 'para', toplam: true, sirala: false, html: _bosSifir('cikis') },
      { ad: 'bakiye', baslik: 'Bakiye', tur: 'para', sirala: false }];
  } else {
    kolonlar = [{ ad: 'tarih', baslik: 'Tarih', tur: 'tarih', sirala: false }, { ad: 'islem', baslik: 'İşlem', sirala: false },
      { ad: 'belge_no', baslik: 'Belge No', sinif: 'mono nowrap', sirala: false }, { ad: 'cari_unvan', baslik: 'Cari', sirala: false },
      { ad: 'giris', baslik: 'Giriş', tur: 'miktar', toplam: true, sirala: false, html: _bosSifir('giris', true) },
      { ad: 'cikis', baslik: 'Çıkış', tur: 'miktar', toplam: true, sirala: false, html: _bosSifir('cikis', true) },
      v.satirlar && v.satirlar.length && v.satirlar[0].birim_fiyat === undefined ? null : { ad: 'birim_fiyat', baslik: 'Birim fiyat', tur: 'para', sirala: false },
      { ad: 'bakiye', baslik: 'Kalan', tur: 'miktar', sirala: false }].filter(Boolean);
  }
  return {
    kolonlar: kolonlar, satirlar: [devir].concat(l), bos: 'Bu dönemde hareket yok',
    satirSinif: function (r) { return r._devir ? 'devir' : ''; },
    tik: function (r) {
      if (r._devir) return;
      if (tur === 'cari') _git(r.kaynak === 'belge' ? '#/belge/' + r.kaynak_id : '#/finans?id=' + r.kaynak_id);
      else if (tur === 'stok') { if (r.kaynak === 'belge') _git('#/belge/' + r.kaynak_id); }
      else if (r.finans_id) _git('#/finans?id=' + r.finans_id);
    }
  };
}
// Sıfır tutarlı hücre boş görünür (ekstrede borç ya da alacaktan yalnızca biri dolu).
function _bosSifir(ad, miktarMi) {
  return function (r) {
    var v = Number(r[ad]) || 0;
    if (!v) return '';
    return '<span class="mono">' + esc(miktarMi ? miktar(v) : para(v)) + '</span>';
  };
}

// Rapor sayfası: süzgeçler, göstergeler, tablolar, CSV ve yazdırma.
async function sayfaRapor(kap, p) {
  var r = _raporBul(p.ad);
  var sy = _sayfa(kap, p), el = sy.el;
  if (!r) { baslik('Raporlar'); el.innerHTML = '<div class="uyari">Böyle bir rapor yok.</div>'; return; }
  baslik(r.baslik);
  if (!_raporIzinli(r)) { el.innerHTML = '<div class="uyari">Bu rapor için yetkiniz yok.</div>'; return; }
  var q = p.q || {};
  el.innerHTML = '<div class="arac rapor-arac">' +
    (kasiyer() ? '' : '<a class="btn kucuk" href="#/raporlar" title="Bütün raporlar">‹ Raporlar</a>') +
    '<span class="rp-secim"></span><span class="rp-suzgec"></span><span class="rp-donem"></span>' +
    '<span class="bosluk"></span>' +
    '<button type="button" class="btn kucuk" id="rpCsv" disabled>⤓ CSV</button>' +
    '<button type="button" class="btn kucuk ana-btn" id="rpYazdir" disabled title="Ctrl+P">🖨 Yazdır</button></div>' +
    '<div class="rapor-govde"></div>';
  var govde = $('.rapor-govde', el);
  var parametre = {}, son = null, sayac = 0;
  var donem = null;
  if (r.donem) {
    var onDonem = q.bas || q.bit ? 'ozel' : (r.secim ? 'yil' : 'ay');
    donem = tarihFiltre($('.rp-donem', el), { on: onDonem, degisti: function () { yukle(); } });
    if (q.bas) $('.tf-bas', el).value = q.bas;
    if (q.bit) $('.tf-bit', el).value = q.bit;
    if (onDonem === 'ozel') { $('.tf-bas', el).hidden = false; $('.tf-bit', el).hidden = false; }
  }
  // Kart seçimi (ekstreler).
  var secimHazir = true;
  if (r.secim === 'cari') {
    var cs = cariSecici($('.rp-secim', el), { degisti: function (c) { parametre.cari_id = c ? c.id : ''; yukle(); } });
    parametre.cari_id = q.cari_id || '';
    if (q.cari_id) { try { cs.ayarla(await apiGet('/k/cari/' + encodeURIComponent(q.cari_id))); } catch (e) { if (e.kod === 401) throw e; } }
  } else if (r.secim === 'stok') {
    var ss = $('.rp-secim', el);
    ss.innerHTML = '<input type="text" class="rp-stok" placeholder="Stok ara: ad, kod, barkod…" style="width:260px">';
    var sg = $('.rp-stok', ss);
    otoTamamla(sg, {
      ara: function (x) { return apiGet('/k/stok', { q: x, limit: 20 }); },
      etiket: function (s) { return s.ad; }, alt: function (s) { return [s.kod, s.barkod].filter(Boolean).join(' · '); },
      sag: function (s) { return miktar(s.miktar) + ' ' + (s.birim || ''); },
      sec: function (s) { sg.value = s.ad; parametre.stok_id = s.id; yukle(); }
    });
    parametre.stok_id = q.stok_id || '';
  } else if (r.secim === 'hesap') {
    var hs = $('.rp-secim', el);
    hs.innerHTML = '<select class="rp-hesap" style="width:240px"><option value="">Kasa ya da banka seçin…</option></select>';
    var sel = $('.rp-hesap', hs);
    try {
      var ll = await Promise.all([apiGet('/k/kasa'), apiGet('/k/banka')]);
      if (!sy.gecerli()) return;
      sel.innerHTML += [['kasa', 'Kasalar', ll[0]], ['banka', 'Bankalar', ll[1]]].map(function (g) {
        return '<optgroup label="' + esc(g[1]) + '">' + (g[2] || []).map(function (h) {
          return '<option value="' + esc(g[0] + ':' + h.id) + '">' + esc(h.ad) + '</option>';
        }).join('') + '</optgroup>';
      }).join('');
    } catch (e) { if (e.kod === 401) throw e; }
    if (q.hesap_tur && q.hesap_id) sel.value = q.hesap_tur + ':' + q.hesap_id;
    var hesapAyarla = function () { var x = sel.value.split(':'); parametre.hesap_tur = x[0] || ''; parametre.hesap_id = x[1] || ''; };
    hesapAyarla();
    sel.onchange = function () { hesapAyarla(); yukle(); };
  }
  // Liste süzgeçleri.
  if (r.ad === 'cari_bakiye') {
    var sz = $('.rp-suzgec', el);
    sz.innerHTML = '<span class="rp-tur"></span><label class="secenek"><input type="checkbox" id="rpBakiyeli"> Yalnız bakiyeli</label>';
    parametre.tur = q.tur || '';
    _cipler($('.rp-tur', sz), [['', 'Tümü'], ['musteri', 'Müşteriler'], ['tedarikci', 'Tedarikçiler']], parametre.tur, function (d) { parametre.tur = d; yukle(); });
    $('#rpBakiyeli', sz).onchange = function () { parametre.bakiyeli = this.checked ? '1' : ''; yukle(); };
  } else if (r.ad === 'stok_durum') {
    var sz2 = $('.rp-suzgec', el);
    sz2.innerHTML = '<label class="secenek"><input type="checkbox" id="rpKritik"' + (q.kritik === '1' ? ' checked' : '') + '> Yalnız kritik stok</label>';
    parametre.kritik = q.kritik === '1' ? '1' : '';
    $('#rpKritik', sz2).onchange = function () { parametre.kritik = this.checked ? '1' : ''; yukle(); };
  }

  function eksikSecim() {
    if (r.secim === 'cari' && !parametre.cari_id) return 'Ekstresini görmek istediğiniz cariyi seçin.';
    if (r.secim === 'stok' && !parametre.stok_id) return 'Ekstresini görmek istediğiniz stok kartını seçin.';
    if (r.secim === 'hesap' && !parametre.hesap_id) return 'Ekstresini görmek istediğiniz kasa ya da banka hesabını seçin.';
    return '';
  }
  async function yukle() {
    var benim = ++sayac;
    $('#rpCsv', el).disabled = $('#rpYazdir', el).disabled = true;
    son = null;
    var eksik = eksikSecim();
    if (eksik) { govde.innerHTML = '<div class="kart"><div class="bos"><div class="bos-ikon">🔎</div><div>' + esc(eksik) + '</div></div></div>'; return; }
    var prm = Object.assign({}, parametre);
    if (donem) { var d = donem.deger(); prm.bas = d.bas || (r.donem ? '1900-01-01' : ''); prm.bit = d.bit || (r.donem ? '2999-12-31' : ''); }
    govde.classList.add('yukleniyor');
    var v;
    try { v = await apiGet('/rapor/' + r.ad, prm); } catch (e) {
      if (e.kod === 401) return;
      if (benim === sayac && sy.gecerli()) { govde.classList.remove('yukleniyor'); _hataKutusu(govde, e); }
      return;
    }
    if (benim !== sayac || !sy.gecerli()) return;
    govde.classList.remove('yukleniyor');
    son = { v: v, c: _RAPOR_CIZ[r.ad](v), prm: prm };
    _raporCiz(govde, r, son);
    $('#rpCsv', el).disabled = $('#rpYazdir', el).disabled = false;
  }
  $('#rpCsv', el).onclick = function () {
    if (!son) return;
    son.c.tablolar.forEach(function (t, i) {
      var ad = _dosyaAdi(r.baslik + (son.c.baslik ? ' ' + son.c.baslik : '') + (t.baslik && i ? ' ' + t.baslik : '')) + (son.prm.bas ? '-' + _donemDosya(son.prm) : '') + '.csv';
      csvIndir(ad, t.kolonlar, t.satirlar);
    });
  };
  $('#rpYazdir', el).onclick = function () { if (son) _raporYazdir(r, son); };
  // Ctrl+P bu sayfada raporu yazdırır; sayfa değişince dinleyici kalkar.
  var tusDinle = function (e) {
    if (!document.contains(el) || !$('#rpYazdir', el)) { document.removeEventListener('keydown', tusDinle); return; }
    if ((e.ctrlKey || e.metaKey) && (e.key === 'p' || e.key === 'P') && son) { e.preventDefault(); _raporYazdir(r, son); }
  };
  document.addEventListener('keydown', tusDinle);
  await yukle();
}
function _donemDosya(prm) {
  var b = prm.bas && prm.bas !== '1900-01-01' ? prm.bas : '', s = prm.bit && prm.bit !== '2999-12-31' ? prm.bit : '';
  return [b, s].filter(Boolean).join('_') || 'tum';
}
function _raporCiz(kap, r, son) {
  var c = son.c;
  var h = (c.baslik ? '<div class="rapor-bas"><h2>' + esc(c.baslik) + '</h2><span class="soluk">' + esc(r.donem ? _donemMetni(son.v.bas, son.v.bit) : tarihTR(bugun())) + '</span></div>' :
    (r.donem ? '<div class="rapor-bas"><span class="soluk">Dönem: ' + esc(_donemMetni(son.v.bas, son.v.bit)) + '</span></div>' : '')) +
    '<div class="kpi rapor-kpi">' + c.kpiler.join('') + '</div>';
  c.tablolar.forEach(function (t, i) {
    h += '<div class="kart rapor-tablo"><div class="kart-bas"><h3>' + esc(t.baslik || r.baslik) + '</h3><span class="soluk">' + esc(t.satirlar.filter(function (x) { return !x._devir; }).length) + ' satır</span></div>' +
      '<div class="kart-govde sifir" data-tablo="' + i + '"></div></div>';
  });
  kap.innerHTML = h;
  c.tablolar.forEach(function (t, i) { _devirDip(tablo($('[data-tablo="' + i + '"]', kap), t), t); });
}
// Ekstrede dip satırının sayısı devir satırını saymaz.
function _devirDip(nesne, t) {
  var hucre_ = $('tfoot td', nesne.el);
  if (!hucre_ || !t.satirlar.length || !t.satirlar[0]._devir) return;
  hucre_.textContent = 'Dönem toplamı (' + (t.satirlar.length - 1) + ')';
}
function _raporYazdir(r, son) {
  var c = son.c;
  if (c.yazdir) return c.yazdir();
  var donem = r.donem ? ' (' + _donemMetni(son.v.bas, son.v.bit) + ')' : r.ad === 'kasiyer' ? ' (' + tarihTR(bugun()) + (S.kul ? ' · ' + S.kul.ad : '') + ')' : '';
  var t = c.tablolar[0];
  var bas = r.baslik + (c.baslik ? ' — ' + c.baslik : '') + donem;
  if (c.tablolar.length === 1) {
    return tabloYazdir(bas, t.kolonlar.map(_yazKolon), t.satirlar.map(function (x) { return x._devir ? Object.assign({}, x, { tarih: '' }) : x; }), _yazAlt(t.kolonlar, t.satirlar.filter(function (x) { return !x._devir; }), t.alt));
  }
  // Birden çok tablo: her biri kendi başlığıyla tek sayfada.
  var f = (typeof S !== 'undefined' && S.firma) || {};
  var govde = '<div class="ust">' + firmaBlok(f) + '</div><h2 class="liste-baslik">' + esc(bas) + '</h2>';
  c.tablolar.forEach(function (tt) {
    var k = tt.kolonlar.map(_yazKolon), alt = tt.kolonlar.some(function (x) { return x.toplam; }) ? _yazAlt(tt.kolonlar, tt.satirlar, tt.alt) : null;
    govde += '<h3 class="alt-baslik">' + esc(tt.baslik || '') + '</h3>' + _yazTablo(k, tt.satirlar, alt);
  });
  return yazdirPencere(bas, govde + dipNot());
}
function _yazTablo(k, satirlar, alt) {
  var sinif = function (x) { return x.sag ? ' class="sag"' : ''; };
  return '<table class="liste"><thead><tr>' + k.map(function (x) { return '<th' + sinif(x) + '>' + esc(x.baslik) + '</th>'; }).join('') + '</tr></thead><tbody>' +
    satirlar.map(function (r) { return '<tr>' + k.map(function (x) { return '<td' + sinif(x) + '>' + esc(x.bicim(r)) + '</td>'; }).join('') + '</tr>'; }).join('') +
    '</tbody>' + (alt ? '<tfoot><tr>' + k.map(function (x) { return '<td' + sinif(x) + '>' + esc(alt[x.ad] == null ? '' : alt[x.ad]) + '</td>'; }).join('') + '</tr></tfoot>' : '') + '</table>';
}

/* ---------- Ekstre yazdırma ---------- */


// Kart sayfasının altına dönem seçimli ekstre kartı ekler. tur: 'cari', 'stok',
// 'kasa' ya da 'banka'; kart: kartın kaydı.
function ekstreKarti(el, tur, kart) {
  if (tur === 'kasa' || tur === 'banka') { if (kasiyer()) return; }
  var ad = tur === 'cari' ? 'cari_ekstre' : tur === 'stok' ? 'stok_ekstre' : 'hesap_ekstre';
  var prm = tur === 'cari' ? { cari_id: kart.id } : tur === 'stok' ? { stok_id: kart.id } : { hesap_tur: tur, hesap_id: kart.id };
  var d = document.createElement('div');
  d.className = 'kart ekstre-kart';
  d.style.marginTop = '16px';
  d.innerHTML = '<div class="kart-bas"><h3>Ekstre</h3><span class="ek-donem"></span><span class="bosluk"></span>' +
    '<button type="button" class="btn kucuk ek-csv" disabled>⤓ CSV</button><button type="button" class="btn kucuk ana-btn ek-yazdir" disabled>🖨 Ekstre Yazdır</button>' +
    '<a class="btn kucuk ek-tam" href="#">Rapor ›</a></div>' +
    '<div class="ek-ozet soluk"></div><div class="kart-govde sifir ek-tablo"><div class="bos">Yükleniyor…</div></div>';
  el.appendChild(d);
  var son = null, sayac = 0;
  var donem = tarihFiltre($('.ek-donem', d), { on: 'yil', degisti: function () { yukle(); } });
  async function yukle() {
    var benim = ++sayac;
    var dd = donem.deger();
    var q = Object.assign({}, prm, { bas: dd.bas || '1900-01-01', bit: dd.bit || '2999-12-31' });
    $('.ek-tam', d).href = '#/rapor/' + ad + '?' + qs(Object.assign({}, prm, { bas: dd.bas, bit: dd.bit }));
    $('.ek-csv', d).disabled = $('.ek-yazdir', d).disabled = true;
    var v;
    try { v = await apiGet('/rapor/' + ad, q); } catch (e) { if (e.kod !== 401 && benim === sayac) _hataKutusu($('.ek-tablo', d), e); return; }
    if (benim !== sayac || !document.contains(d)) return;
    son = _RAPOR_CIZ[ad](v);
    son.v = v;
    var t = son.tablolar[0];
    var ozet = tur === 'stok' ? 'Devir ' + miktar(v.devir) + ' · Giriş ' + miktar(v.toplam_giris) + ' · Çıkış ' + miktar(v.toplam_cikis)
      : tur === 'cari' ? 'Devir ' + bakiyeMetin(v.devir) + ' · Borç ' + tl(v.toplam_borc) + ' · Alacak ' + tl(v.toplam_alacak) + ' · Bakiye ' + bakiyeMetin(v.bakiye)
        : 'Devir ' + tl(v.devir) + ' · Giriş ' + tl(v.toplam_giris) + ' · Çıkış ' + tl(v.toplam_cikis) + ' · Bakiye ' + tl(v.bakiye);
    $('.ek-ozet', d).textContent = ozet;
    _devirDip(tablo($('.ek-tablo', d), t), t);
    $('.ek-csv', d).disabled = $('.ek-yazdir', d).disabled = false;
  }
  $('.ek-csv', d).onclick = function () {
    if (!son) return;
    csvIndir(_dosyaAdi('ekstre ' + (kart.kod || kart.ad || kart.unvan || kart.id)) + '-' + _donemDosya(son.v) + '.csv', son.tablolar[0].kolonlar, son.tablolar[0].satirlar);
  };
  $('.ek-yazdir', d).onclick = function () {
    if (!son) return;
    var r = _raporBul(ad);
    _raporYazdir(r, { v: son.v, c: son });
  };
  yukle();
  return d;
}

/* ---------- Ayarlar: yedekler ve masaüstü ---------- */

var YEDEK_SIKLIK = [
  ['acilis', 'Her açılışta', 'Program her açıldığında bir yedek alınır.'],
  ['gunluk', 'Günde bir', 'Her gün ilk açılışta ve çalışırken günde bir kez.'],
  ['haftalik', 'Haftada bir', 'Son yedek bir haftadan eskiyse.']
];
var _YEDEK_KONUM = [
  ['', '🚫', 'Yok', 'Yedekler yalnızca bu bilgisayarın veri klasöründe tutulur.'],
  ['onedrive', '☁', 'OneDrive', ''],
  ['gdrive', '☁', 'Google Drive', ''],
  ['klasor', '📁', 'Başka bir klasör', 'USB bellek, ikinci disk ya da ağ klasörü.']
];

function _boyutMetni(b) {
  var n = Number(b) || 0;
  if (n < 1024) return n + ' B';
  if (n < 1024 * 1024) return miktar(Math.round(n / 102.4) / 10) + ' KB';
  return miktar(Math.round(n / 104857.6) / 10) + ' MB';
}

// Ayarların yedek sekmesi (yöneticiye).
async function yedekSekmesi(kap) {
  kap.innerHTML = '<div class="bos">Yükleniyor…</div>';
  var d;
  try { d = await apiGet('/yedekler'); } catch (e) { if (e.kod === 401) throw e; _hataKutusu(kap, e); return; }
  if (!document.contains(kap)) return;
  _yedekCiz(kap, d);
}

function _yedekDurumKutusu(d) {
  var dosyalar = d.dosyalar || [];
  var son = d.son || (dosyalar[0] && dosyalar[0].tarih) || '';
  var sinif = 'ok', baslikMetni, alt = [];
  if (!son) { sinif = 'uyari'; baslikMetni = 'Henüz yedek alınmadı'; }
  else {
    var gun = Math.floor((Date.now() - Date.parse(son)) / 86400000);
    baslikMetni = 'Son yedek: ' + tarihSaat(son) + (gun >= 1 ? ' (' + gun + ' gün önce)' : '');
    if (gun >= 8) sinif = 'uyari';
  }
  alt.push('Yedek klasörü: ' + (d.klasor || ''));
  if (d.ikinci_tur) {
    if (d.ikinci_hata) { sinif = 'hata'; alt.push('İkinci konuma kopyalanamadı: ' + d.ikinci_hata); }
    else if (d.ikinci_son) alt.push('İkinci konuma son kopya: ' + tarihSaat(d.ikinci_son) + (d.ikinci_klasor ? ' — ' + d.ikinci_klasor : ''));
    else if (d.ikinci_klasor) alt.push('İkinci konum: ' + d.ikinci_klasor);
  }
  return '<div class="yk-durum ' + sinif + '" id="ykDurum"><b>' + esc(baslikMetni) + '</b>' +
    alt.map(function (a) { return '<div class="soluk yk-alt">' + esc(a) + '</div>'; }).join('') + '</div>';
}

function _yedekCiz(kap, d) {
  var bulut = d.bulut || {};
  var tur = d.ikinci_tur || '';
  var siklik = d.siklik || 'gunluk';
  kap.innerHTML = _yedekDurumKutusu(d) +
    '<div class="arac yk-arac"><button type="button" class="btn ana-btn" id="ykSimdi">💾 Şimdi yedekle</button>' +
    '<button type="button" class="btn" id="ykIndir">⤓ Yedeği bilgisayarıma indir</button>' +
    '<button type="button" class="btn tehlike" id="ykDosya">⤒ Dosyadan geri yükle…</button>' +
    '<input type="file" id="ykDosyaGirdi" accept=".db,application/octet-stream" hidden></div>' +
    '<div class="iz2">' +
    '<div class="kart"><div class="kart-bas"><h3>Otomatik yedek</h3></div><div class="kart-govde">' +
    '<div class="secenekler yk-siklik">' + YEDEK_SIKLIK.map(function (s) {
      return '<label class="secenek" title="' + esc(s[2]) + '"><input type="radio" name="ykSiklik" value="' + esc(s[0]) + '"' + (s[0] === siklik ? ' checked' : '') + '> ' + esc(s[1]) + '</label>';
    }).join('') + '</div>' +
    '<p class="soluk" style="margin:10px 0 0">Son 7 günlük, 4 haftalık ve 12 aylık otomatik yedek saklanır; eskileri kendiliğinden silinir.</p>' +
    '</div></div>' +
    '<div class="kart"><div class="kart-bas"><h3>İkinci yedek konumu</h3></div><div class="kart-govde">' +
    '<div class="yk-konumlar">' + _YEDEK_KONUM.map(function (k) {
      var yol = k[0] === 'onedrive' ? bulut.onedrive : k[0] === 'gdrive' ? bulut.gdrive : null;
      var yok = (k[0] === 'onedrive' || k[0] === 'gdrive') && !yol;
      var alt = k[3] || (yol ? yol : 'Bu bilgisayarda bulunamadı');
      return '<label class="yk-kart' + (yok ? ' yok' : '') + '"><input type="radio" name="ykKonum" value="' + esc(k[0]) + '"' + (k[0] === tur ? ' checked' : '') + (yok && k[0] !== tur ? ' disabled' : '') + '>' +
        '<span class="yk-ikon">' + esc(k[1]) + '</span><span class="yk-metin"><b>' + esc(k[2]) + '</b><small>' + esc(alt) + '</small></span></label>';
    }).join('') + '</div>' +
    '<div class="alan yk-klasor"' + (tur === 'klasor' ? '' : ' hidden') + '><label for="ykKlasor">Klasörün tam yolu</label>' +
    '<input type="text" id="ykKlasor" placeholder="ör. E:\\Yedekler" value="' + esc(tur === 'klasor' ? d.ikinci || '' : '') + '"></div>' +
    '<p class="soluk" style="margin:8px 0 0">Her yedek ayrıca buraya kopyalanır. Kaydederken klasöre yazılabildiği denenir ve ilk kopya hemen gönderilir.</p>' +
    '</div></div></div>' +
    '<div class="arac" style="margin-top:12px"><button type="button" class="btn ana-btn" id="ykKaydet">Yedek ayarlarını kaydet</button></div>' +
    '<div class="kart" style="margin-top:16px"><div class="kart-bas"><h3>Alınan yedekler</h3><span class="soluk">' + esc((d.dosyalar || []).length) + ' dosya</span></div>' +
    '<div class="kart-govde sifir" id="ykListe"></div></div>';

  $$('input[name=ykKonum]', kap).forEach(function (r) {
    r.onchange = function () { $('.yk-klasor', kap).hidden = r.value !== 'klasor'; if (r.value === 'klasor') $('#ykKlasor', kap).focus(); };
  });
  var kaydet = $('#ykKaydet', kap);
  kaydet.onclick = async function () {
    var sec = $('input[name=ykSiklik]:checked', kap), kon = $('input[name=ykKonum]:checked', kap);
    var govde = { siklik: sec ? sec.value : 'gunluk', ikinci_tur: kon ? kon.value : '', ikinci: $('#ykKlasor', kap).value };
    kaydet.disabled = true;
    kaydet.textContent = govde.ikinci_tur ? 'Kaydediliyor, ilk kopya gönderiliyor…' : 'Kaydediliyor…';
    var yeni = null, hata = null;
    try { yeni = await apiPost('/yedek-ayar', govde); } catch (e) { hata = e; }
    kaydet.disabled = false;
    kaydet.textContent = 'Yedek ayarlarını kaydet';
    if (yeni) { bildir('Yedek ayarları kaydedildi'); _yedekCiz(kap, yeni); return; }
    if (hata.kod === 401) return;
    bildir(hata.message, 'hata');
    // Ayar saklandı ama ilk kopya gitmediyse durum yeniden okunur; ret hâlinde seçimler yerinde kalır.
    if (/^Ayar kaydedildi/.test(hata.message)) yedekSekmesi(kap);
  };
  var simdi = $('#ykSimdi', kap);
  simdi.onclick = async function () {
    simdi.disabled = true;
    simdi.textContent = 'Yedek alınıyor…';
    var yeni = await dene(function () { return apiPost('/yedek-simdi', {}); });
    simdi.disabled = false;
    simdi.textContent = '💾 Şimdi yedekle';
    if (!yeni) return;
    var s = yeni.sonuc || {};
    if (s.ikinci_hata) bildir('Yedek alındı (' + s.dosya + ') ancak ikinci konuma kopyalanamadı: ' + s.ikinci_hata, 'hata');
    else bildir('Yedek alındı: ' + (s.dosya || ''));
    _yedekCiz(kap, yeni);
  };
  var indirB = $('#ykIndir', kap);
  indirB.onclick = async function () {
    indirB.disabled = true;
    indirB.textContent = 'Hazırlanıyor…';
    try { await yedekIndir(); } catch (e) { if (e.kod !== 401) bildir(e.message, 'hata'); }
    indirB.disabled = false;
    indirB.textContent = '⤓ Yedeği bilgisayarıma indir';
  };
  var girdi = $('#ykDosyaGirdi', kap);
  $('#ykDosya', kap).onclick = function () { girdi.value = ''; girdi.click(); };
  girdi.onchange = function () {
    var f = girdi.files && girdi.files[0];
    if (f) _geriYukleOnay({ dosya: f, ad: f.name, boyut: f.size });
  };
  tablo($('#ykListe', kap), {
    kolonlar: [
      { ad: 'tarih', baslik: 'Tarih', html: function (r) { return '<span class="nowrap">' + esc(tarihSaat(r.tarih)) + '</span>'; } },
      { ad: 'tur', baslik: 'Tür', html: function (r) { return '<span class="rozet ' + (/öncesi/.test(r.tur) ? 'sari' : r.tur === 'Diğer' ? '' : 'mavi') + '">' + esc(r.tur) + '</span>'; } },
      { ad: 'ad', baslik: 'Dosya', sinif: 'mono yk-ad' },
      { ad: 'boyut', baslik: 'Boyut', sag: true, html: function (r) { return '<span class="mono">' + esc(_boyutMetni(r.boyut)) + '</span>'; } },
      { ad: '_is', baslik: '', sirala: false, csv: false, html: function (r, _v) { return '<button type="button" class="btn mini tehlike" data-geri="' + esc(r.ad) + '">Geri yükle</button>'; } }
    ],
    satirlar: d.dosyalar || [],
    bos: 'Henüz yedek yok: "Şimdi yedekle" ile ilk yedeği alın'
  });
  $('#ykListe', kap).addEventListener('click', function (e) {
    var b = e.target.closest('[data-geri]');
    if (!b) return;
    var f = (d.dosyalar || []).filter(function (x) { return x.ad === b.dataset.geri; })[0];
    if (f) _geriYukleOnay({ ad: f.ad, tarih: f.tarih, boyut: f.boyut, kayitli: true });
  });
}

// Canlı veritabanının taze bir kopyasını indirir.
async function yedekIndir() {
  var r;
  try { r = await fetch(API_KOK + '/yedek', { headers: { 'X-PV-Istek': '1' }, credentials: 'same-origin' }); } catch (e) { throw new Error('Sunucuya ulaşılamadı'); }
  if (!r.ok) {
    var j = null;
    try { j = await r.json(); } catch (e) { /* yanıt JSON değil */ }
    var h = new Error(j && j.hata ? j.hata : 'Yedek indirilemedi (' + r.status + ')');
    h.kod = r.status;
    if (r.status === 401) oturumBitti(h.message);
    throw h;
  }
  var ad = 'polvarine_yedek.db';
  var cd = r.headers.get('Content-Disposition') || '';
  var m = /filename\*=UTF-8''([^;]+)|filename="?([^";]+)"?/i.exec(cd);
  if (m) { try { ad = decodeURIComponent(m[1] || m[2]); } catch (e) { ad = m[1] || m[2]; } }
  var blob = await r.blob();
  indir(blob, ad);
  bildir('Yedek indirildi: ' + ad);
  return ad;
}

// Geri yükleme onayı: ne olacağını açıkça söyler; onaylanınca ilerlemeyle yükler.
function _geriYukleOnay(o) {
  var g = document.createElement('div');
  g.innerHTML = '<div class="uyari yk-uyari"><b>Dikkat: şu anki bütün veriler bu yedekteki verilerle değiştirilecek.</b>' +
    '<div>Bütün firmalar, kullanıcılar, kartlar, belgeler ve para hareketleri yedeğin alındığı ana döner; ondan sonra girilen kayıtlar bu kopyada olmaz. ' +
    'İşlemden önce şu anki verilerin bir kopyası yedek klasörüne "Geri yükleme öncesi" olarak alınır. Geri yüklemeden sonra yeniden giriş yapmanız gerekir.</div></div>' +
    '<div class="bilgi-satir"><span>Dosya</span><span class="mono yk-secilen"></span>' + (o.tarih ? '<span>Tarih</span><span>' + esc(tarihSaat(o.tarih)) + '</span>' : '') +
    '<span>Boyut</span><span>' + esc(_boyutMetni(o.boyut)) + '</span></div>' +
    '<label class="secenek yk-onay-kutu"><input type="checkbox" id="ykOnay"> Şu anki verilerin değiştirileceğini anladım</label>' +
    '<div class="yk-ilerleme" hidden><div class="yk-cubuk"><i style="width:0%"></i></div><div class="soluk yk-adim">Hazırlanıyor…</div></div>';
  $('.yk-secilen', g).textContent = o.ad;
  var bitti = false;
  modal({
    baslik: 'Yedekten geri yükle', govde: g, boyut: 'dar', odak: 0,
    butonlar: [
      { metin: 'Vazgeç' },
      {
        metin: 'Geri yükle', sinif: 'tehlike yk-basla', tik: async function (m) {
          if (!$('#ykOnay', g).checked) { bildir('Devam etmek için onay kutusunu işaretleyin', 'hata'); $('#ykOnay', g).focus(); return false; }
          $('#ykOnay', g).disabled = true;
          $('.yk-ilerleme', g).hidden = false;
          var cubuk = $('.yk-cubuk i', g), adim = $('.yk-adim', g);
          try {
            if (o.kayitli) {
              cubuk.style.width = '50%';
              cubuk.parentNode.classList.add('belirsiz');
              adim.textContent = 'Yedek geri yükleniyor; lütfen sayfayı kapatmayın…';
              await apiPost('/yedek-geri-yukle', { ad: o.ad });
            } else {
              await _yedekYukle(o.dosya, function (oran) {
                cubuk.style.width = Math.round(oran * 100) + '%';
                adim.textContent = oran < 1 ? 'Dosya gönderiliyor: %' + Math.round(oran * 100) : 'Dosya denetleniyor ve geri yükleniyor; lütfen sayfayı kapatmayın…';
                if (oran >= 1) cubuk.parentNode.classList.add('belirsiz');
              });
            }
          } catch (e) {
            $('#ykOnay', g).disabled = false;
            $('.yk-ilerleme', g).hidden = true;
            cubuk.parentNode.classList.remove('belirsiz');
            if (e.kod !== 401) bildir(e.message, 'hata');
            return false;
          }
          cubuk.parentNode.classList.remove('belirsiz');
          cubuk.style.width = '100%';
          bitti = true;
        }
      }
    ],
    kapaninca: function () {
      if (!bitti) return;
      // Sunucu oturumu kapattı: yedekteki kullanıcılarla yeniden giriş.
      oturumBitti('Yedek geri yüklendi. Lütfen yeniden giriş yapın.');
      bildir('Yedek geri yüklendi: ' + o.ad);
    }
  });
}

// Dosyayı ham gövde olarak gönderir; gönderim ilerlemesini bildirir.
function _yedekYukle(dosya, ilerleme) {
  return new Promise(function (coz, red) {
    var x = new XMLHttpRequest();
    x.open('POST', API_KOK + '/geri-yukle');
    x.setRequestHeader(YAZMA_BASLIGI, YAZMA_DEGERI);
    x.setRequestHeader('Content-Type', 'application/octet-stream');
    x.upload.onprogress = function (e) { if (e.lengthComputable) ilerleme(e.loaded / e.total); };
    x.upload.onload = function () { ilerleme(1); };
    x.onerror = function () { red(new Error('Sunucuya ulaşılamadı')); };
    x.onload = function () {
      var j = null;
      try { j = JSON.parse(x.responseText); } catch (e) { /* JSON değil */ }
      if (x.status >= 200 && x.status < 300) { coz(j); return; }
      var h = new Error(j && j.hata ? j.hata : 'Geri yükleme başarısız (' + x.status + ')');
      h.kod = x.status;
      if (x.status === 401) oturumBitti(h.message);
      red(h);
    };
    x.send(dosya);
  });
}

/* ---------- Masaüstü: pencere, oturumla başlatma, güncelleme ---------- */

async function masaustuSekmesi(kap) {
  kap.innerHTML = '<div class="ms-pencere"></div><div class="kart" style="margin-top:16px"><div class="kart-bas"><h3>Oturum açılınca başlat</h3></div><div class="kart-govde ms-baslangic"><div class="soluk">Yükleniyor…</div></div></div>' +
    '<div class="kart" style="margin-top:16px"><div class="kart-bas"><h3>Güncellemeler</h3></div><div class="kart-govde ms-guncelleme"><div class="soluk">Yükleniyor…</div></div></div>';
  await Promise.all([_ayarPencere($('.ms-pencere', kap)), _baslangicCiz($('.ms-baslangic', kap)), _guncellemeCiz($('.ms-guncelleme', kap))]);
}

async function _baslangicCiz(g) {
  var d;
  try { d = await apiGet('/baslangic'); } catch (e) { if (e.kod === 401) throw e; _hataKutusu(g, e); return; }
  g.innerHTML = '<div class="ayar-satir"><div class="ayar-metin"><b>Bilgisayar açılınca Polvarine\'i başlat</b>' +
    '<small>Açıkken program, bu kullanıcı bilgisayarda oturum açtığında kendiliğinden ve panel açılmadan arka planda başlar; diğer bilgisayarlar hemen bağlanabilir.</small></div>' +
    '<label class="anahtar" title="Oturumla başlat"><input type="checkbox" id="baslangicAcik"' + (d.acik ? ' checked' : '') + (d.etkin ? '' : ' disabled') + '><span></span></label></div>' +
    (d.etkin ? '' : '<div class="bilgi">Bu kurulumda oturumla başlatma kullanılamıyor.</div>');
  var k = $('#baslangicAcik', g);
  k.onchange = async function () {
    k.disabled = true;
    var r = await dene(function () { return apiPost('/baslangic', { acik: k.checked }); });
    k.disabled = false;
    if (r) { k.checked = !!r.acik; bildir(r.acik ? 'Program oturum açılınca başlayacak' : 'Program oturum açılınca başlamayacak'); }
    else k.checked = !k.checked;
  };
}

async function _guncellemeCiz(g, denetle) {
  var d;
  try { d = await apiGet('/guncelleme', denetle ? { denetle: 1 } : null); } catch (e) { if (e.kod === 401) throw e; _hataKutusu(g, e); return; }
  var son = d.son || null;
  var durum;
  if (!d.etkin) durum = '<div class="bilgi">Bu kurulumda güncelleme denetimi kapalı.</div>';
  else if (d.yeni && son) durum = '<div class="yk-durum uyari"><b>Yeni sürüm hazır: Polvarine ' + esc(son.surum) + '</b>' + (son.tarih ? ' <span class="soluk">(' + esc(tarihTR(son.tarih)) + ')</span>' : '') +
    (son.notlar ? '<div class="gn-notlar"></div>' : '') +
    (son.indir && /^https?:\/\//i.test(String(son.indir)) ? '<div style="margin-top:8px"><a class="btn ana-btn kucuk" target="_blank" rel="noopener" href="' + esc(son.indir) + '">İndir</a></div>' : '') + '</div>';
  else if (d.hata) durum = '<div class="yk-durum hata"><b>Son denetim başarısız</b><div class="soluk gn-hata"></div></div>';
  else if (son) durum = '<div class="yk-durum ok"><b>Program güncel</b></div>';
  else durum = '<div class="soluk">Henüz denetlenmedi.</div>';
  g.innerHTML = '<div class="ayar-satir"><div class="ayar-metin"><b>Kurulu sürüm: Polvarine ' + esc(d.surum || S.surum || '') + '</b>' +
    '<small>' + esc(d.zaman ? 'Son denetim: ' + tarihSaat(d.zaman) : 'Program güncellemeleri arka planda günde iki kez denetler.') + '</small></div>' +
    '<button type="button" class="btn" id="guncDenetle"' + (d.etkin ? '' : ' disabled') + '>⟳ Şimdi denetle</button></div>' + durum;
  var n = $('.gn-notlar', g);
  if (n) { n.style.whiteSpace = 'pre-wrap'; n.style.marginTop = '6px'; n.textContent = son.notlar; }
  var h = $('.gn-hata', g);
  if (h) h.textContent = d.hata;
  if (d.yeni && son && typeof guncellemeBildir === 'function') guncellemeBildir(son);
  var b = $('#guncDenetle', g);
  b.onclick = async function () {
    b.disabled = true;
    b.textContent = 'Denetleniyor…';
    await _guncellemeCiz(g, true).catch(function (e) { if (e.kod !== 401) bildir(e.message, 'hata'); });
  };
}
