/* Polvarine — raporlar: rapor listesi, rapor sayfası ve kart sayfalarındaki
 * ekstre. */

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
      }],
      yazdir: function () { return _kdvYazdir(v); }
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
  // Ctrl+P bu sayfada raporu yazdırır (tarayıcının kendi yazdırması değil).
  sy.dinle(document, 'keydown', function (e) {
    if (!(e.ctrlKey || e.metaKey) || e.altKey || (e.key !== 'p' && e.key !== 'P')) return;
    e.preventDefault();
    if (son && !document.querySelector('#modalKatman .modal-arka')) _raporYazdir(r, son);
  });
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
  var f = S.firma || {};
  var govde = '<div class="ust">' + firmaBlok(f) + '</div><h2 class="liste-baslik">' + esc(bas) + '</h2>';
  c.tablolar.forEach(function (tt) {
    var k = tt.kolonlar.map(_yazKolon), alt = tt.kolonlar.some(function (x) { return x.toplam; }) ? _yazAlt(tt.kolonlar, tt.satirlar, tt.alt) : null;
    govde += '<h3 class="alt-baslik">' + esc(tt.baslik || '') + '</h3>' + _yazTablo(k, tt.satirlar, alt);
  });
  return yazdirPencere(bas, govde + dipNot());
}
// KDV raporunun çıktısı: oran tablosu (yön ve oran başına matrah ve KDV), ardından
// ekrandaki sonuçlar: hesaplanan, indirilecek, tevkifatlar ve ödenecek (ya da
// devreden) KDV. Tevkifat oran satırlarına değil kendi satırına yazılır; iade
// faturalarının tevkifatı farka girmediğinden ayrıca bilgi olarak basılır.
function _kdvYazdir(v) {
  var f = S.firma || {};
  var tev = v.tevkifat || {};
  var bas = 'KDV Raporu (' + _donemMetni(v.bas, v.bit) + ')';
  var kol = [{ ad: 'yon', baslik: 'Yön', bicim: function (r) { return YON_AD[r.yon] || r.yon; } },
    { ad: 'kdv_oran', baslik: 'KDV %', sag: true, bicim: function (r) { return miktar(r.kdv_oran); } },
    { ad: 'adet', baslik: 'Fatura', sag: true, bicim: function (r) { return miktar(r.adet); } },
    { ad: 'matrah', baslik: 'Matrah', sag: true, bicim: function (r) { return para(r.matrah); } },
    { ad: 'kdv', baslik: 'KDV', sag: true, bicim: function (r) { return para(r.kdv); } }];
  var t = function (k, val, sinif) { return '<tr' + (sinif ? ' class="' + sinif + '"' : '') + '><td>' + esc(k) + '</td><td>' + esc(val) + '</td></tr>'; };
  var fark = Number(v.fark) || 0;
  var sonuc = '<table class="toplam">' + t('Hesaplanan KDV', tl(v.hesaplanan)) + t('Tevkifat (satış)', '− ' + tl(v.satis_tevkifat)) +
    t('İndirilecek KDV', '− ' + tl(v.indirilecek)) + t('Tevkifat (alış)', '+ ' + tl(v.alis_tevkifat)) +
    t(fark >= 0 ? 'Ödenecek KDV' : 'Devreden KDV', tl(Math.abs(fark)), 'buyuk') + '</table>';
  var iade = ['satis_iade', 'alis_iade'].filter(function (y) { return Number(tev[y]); }).map(function (y) {
    return '<div class="not">Tevkifat (' + esc((YON_AD[y] || y).toLocaleLowerCase('tr-TR')) + '): ' + esc(tl(tev[y])) + ' — farka girmez.</div>';
  }).join('');
  var govde = '<div class="ust">' + firmaBlok(f) + '</div><h2 class="liste-baslik">' + esc(bas) + '</h2>' +
    ((v.satirlar || []).length ? listeTablosu(kol, v.satirlar) : '<div class="not">Bu dönemde fatura yok.</div>') +
    '<div class="alt"><div class="sol">' + iade + '</div>' + sonuc + '</div>';
  return yazdirPencere(bas, govde + dipNot());
}
function _yazTablo(k, satirlar, alt) { return listeTablosu(k, satirlar, alt); }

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

// Kart sayfalarının (cari, stok, kasa, banka) altındaki ekstre.
sayfaKaydet('raporlar', sayfaRaporlar, { ekstreKarti: ekstreKarti });
sayfaKaydet('rapor', sayfaRapor);
