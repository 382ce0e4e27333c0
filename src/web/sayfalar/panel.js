/* Polvarine — ana sayfalar: yönetici ve kullanıcının paneli, kasiyerin satış
 * ekranı. */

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
      { ad: 'giris', baslik: 'Tutar', para: true, html: function (r) { var g = Number(r.giris) || 0, c = Number(r.cikis) || 0; return g ? '<span class="mono yesil">+' + esc(para(g)) + '</span>' : '<span class="mono kirmizi">−' + esc(para(c)) + '</span>'; } }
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
    (SAYFALAR.pos ? '<a href="#/pos"><span>🛒</span>Hızlı Satış <small>F3</small></a>' : '') +
    (SAYFALAR.belge ? '<a href="#/belge/fatura/satis/yeni"><span>🧾</span>Satış Faturası <small>F2</small></a>' : '') +
    '<button type="button" id="kpTahsilat"><span>💰</span>Tahsilat <small>F4</small></button>' +
    '<a href="#/cariler"><span>👥</span>Cari Hesaplar</a>' +
    '<a href="#/stoklar"><span>📦</span>Stoklar</a>' +
    '<a href="#/rapor/kasiyer"><span>📊</span>Gün Sonu Raporu</a>' +
    '</div><div id="kpGun"><div class="bos">Yükleniyor…</div></div>';
  var kt = $('#kpTahsilat', el);
  if (kt) kt.onclick = function () { hizliTahsilat(); };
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

sayfaKaydet('panel', sayfaPanel);
sayfaKaydet('kasiyerPanel', sayfaKasiyerPanel);
