/* Polvarine — stoklar: stok formu, stok listesi, stok kartı sayfası, stok
 * hareketleri ve sayım, toplu fiyat değişikliği. */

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
  sayfaHizmeti('raporlar', 'ekstreKarti')(el, 'stok', s);
}

/* ---------- Stok hareketleri ve sayım ---------- */

// Elle girilen stok hareketleri ve sayımın etiketleri; sayım sunucuda fark
// olarak "sayim_fazla" ya da "sayim_eksik" yazılır. Sayım dışındakiler
// sunucunun etiketleridir (STOK_HAR_ETIKET, üretilen etiketler.js).
var STOK_HAR = Object.assign({ sayim: 'Sayım' }, STOK_HAR_ETIKET);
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
      // sayımda yazılacak olan sayılan miktardır; tarih bugündür
      setTimeout(function () { if (document.contains(g)) g.focus(); }, 0);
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

sayfaKaydet('stoklar', sayfaStoklar);
sayfaKaydet('stok', sayfaStok);
