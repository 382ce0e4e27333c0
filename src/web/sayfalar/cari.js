/* Polvarine — cari hesaplar: cari formu, cari listesi ve cari kartı sayfası. */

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
    { metin: '💰 Tahsilat', sinif: 'c-tahsilat', baslik: 'Bu cariden tahsilat (F4)', tik: async function () { if (await sayfaHizmeti('finans', 'finansFormu')({ tur: 'tahsilat', cari: c })) sayfaCari(kap, p); } },
    kasiyer() ? null : { metin: '💸 Ödeme', sinif: 'c-odeme', baslik: 'Bu cariye ödeme', tik: async function () { if (await sayfaHizmeti('finans', 'finansFormu')({ tur: 'odeme', cari: c })) sayfaCari(kap, p); } },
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
      kolonlar: sayfaHizmeti('finans', 'finansKolonlar')({ cariYok: true }), satirlar: fl, csv: 'cari-' + (c.kod || c.id) + '-para.csv', limit: 200,
      bos: { metin: 'Bu carinin para hareketi yok', dugme: '💰 Tahsilat', tik: async function () { if (await sayfaHizmeti('finans', 'finansFormu')({ tur: 'tahsilat', cari: c })) sayfaCari(kap, p); } },
      tik: async function (r) { if (await sayfaHizmeti('finans', 'finansDetay')(r.id) && sy.gecerli()) sayfaCari(kap, p); }
    });
  } catch (e) { if (sy.gecerli()) _hataKutusu($('.c-finans', el), e); }
  if (sy.gecerli()) sayfaHizmeti('raporlar', 'ekstreKarti')(el, 'cari', c);
}

sayfaKaydet('cariler', sayfaCariler);
sayfaKaydet('cari', sayfaCari);
