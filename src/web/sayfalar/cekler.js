/* Polvarine — çek ve senetler: işlemleri ve listesi. */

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
    var r = await sayfaHizmeti('finans', 'finansFormu')({ tur: tur, hesap: 'cek' });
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

sayfaKaydet('cekler', sayfaCekler);
