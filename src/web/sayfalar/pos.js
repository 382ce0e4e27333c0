/* Polvarine — hızlı satış (kasa ekranı): sepetin çizimi, ürün ızgarası,
 * okutma, ödeme ve kısayollar. Sepetin kendisi pos_sepet.js'tedir. Satış
 * ekranının durumu ts nesnesindedir (sayfaPos kurar). */

// Satış ekranının iskeleti: arama, ürün ızgarası, sepet, toplam, ödeme.
function _posIskelet() {
  return '<div class="pos">' +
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
}

// Kasa ve banka seçimi: birden çoksa seçtirilir, seçim bu bilgisayarda saklanır.
function _posHesapSecimi(ts) {
  var sy = ts.sy, el = ts.el;
  hesaplar().then(function (l) {
    if (!sy.gecerli()) return;
    ts.hl = l;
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
}

function _posUrunCiz(ts, l) {
  var urunler = ts.urunler;
  if (!l.length) { urunler.innerHTML = '<div class="bos">Ürün bulunamadı</div>'; return; }
  urunler.innerHTML = l.map(function (s, i) {
    var m = Number(s.miktar) || 0;
    return '<button type="button" class="pos-urun" data-i="' + i + '" title="' + esc(s.ad) + '"><span class="pu-ad">' + esc(s.ad) + '</span>' +
      '<span class="pu-fiyat mono">' + esc(tl(_posFiyat(s))) + '</span>' +
      '<span class="pu-alt soluk">' + esc(s.kod || '') + ' · <span class="' + (m <= 0 ? 'kirmizi' : '') + '">' + esc(miktar(m)) + ' ' + esc(s.birim || '') + '</span></span></button>';
  }).join('');
  $$('.pos-urun', urunler).forEach(function (b) { b.onclick = function () { _posEkleCiz(ts, l[Number(b.dataset.i)], 1); ts.aramaya(); }; });
}
async function _posUrunYukle(ts, q) {
  var benim = ++ts.urunSayac;
  try {
    var l = await apiGet('/k/stok', { q: q, aktif: 1, limit: 60 });
    if (!ts.sy.gecerli() || benim !== ts.urunSayac) return;
    _posUrunCiz(ts, l);
  } catch (e) { if (ts.sy.gecerli()) _hataKutusu(ts.urunler, e); }
}

function _posEkleCiz(ts, s, adet) { _posEkle(s, adet, ts.kdvVars); _posSepetCiz(ts); }

function _posUstu(ts, toplam) {
  var g = $('.pos-alinan-g', ts.el), u = $('.pos-ustu', ts.el), v = g.value.trim(), n = 0;
  u.title = '';
  if (!v) { u.textContent = ''; return; }
  try { n = _posAlinanOku(v); } catch (e) { u.textContent = e.message; u.className = 'pos-ustu kirmizi'; return; }
  var fark = r2(n - toplam);
  u.className = 'pos-ustu mono ' + (fark < 0 ? 'kirmizi' : 'yesil');
  u.textContent = u.title = fark < 0 ? 'Eksik ' + tl(-fark) : 'Para üstü ' + tl(fark);
}
function _posSepetCiz(ts) {
  var el = ts.el, satirKap = ts.satirKap, h = _posHesap(), k = _posKalem();
  $('.pos-adet', el).textContent = k.kalem ? k.kalem + ' kalem · ' + miktar(k.adet) + ' adet' : '';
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
    if (v) {
      // tek sütunda ödeme alanı ekranın altına yapışır: satır onun üstünde görünsün
      var alt = $('.pos-alt', el);
      v.style.scrollMarginBottom = alt && getComputedStyle(alt).position === 'sticky' ? alt.offsetHeight + 8 + 'px' : '';
      v.scrollIntoView({ block: 'nearest' });
    }
  }
  $('.pos-toplam', el).textContent = tl(h.t.odenecek);
  _posUstu(ts, h.t.odenecek);
  $$('.pos-odeme .btn', el).forEach(function (b) { b.disabled = !_POS.sepet.length || ts.satiyor; });
}

// Sepet satırlarının düğmeleri ve miktarı, alınan tutar, sepeti boşaltma.
function _posSepetOlaylari(ts) {
  var el = ts.el, satirKap = ts.satirKap;
  satirKap.addEventListener('click', function (e) {
    var sat = e.target.closest('.pos-satir');
    if (!sat) return;
    var i = Number(sat.dataset.i);
    if (e.target.closest('.ps-arti')) _posArtir(i, 1);
    else if (e.target.closest('.ps-eksi')) _posArtir(i, -1);
    else if (e.target.closest('.ps-sil')) _posCikar(i);
    else return;
    _posSepetCiz(ts); ts.aramaya();
  });
  satirKap.addEventListener('change', function (e) {
    if (!e.target.classList.contains('ps-m')) return;
    var i = Number(e.target.closest('.pos-satir').dataset.i), n;
    try { n = sayi(e.target.value); } catch (h) { bildir(h.message, 'hata'); _posSepetCiz(ts); return; }
    _posMiktar(i, n);
    _posSepetCiz(ts);
  });
  satirKap.addEventListener('keydown', function (e) { if (e.key === 'Enter' && e.target.classList.contains('ps-m')) { e.preventDefault(); e.target.blur(); ts.araG.focus({ preventScroll: true }); } });
  $('.pos-alinan-g', el).addEventListener('input', function () { _posUstu(ts, _posHesap().t.odenecek); });
  $('.pos-bosalt', el).onclick = async function () {
    if (!_POS.sepet.length) return;
    var evet = await onayla('Sepetteki ' + _POS.sepet.length + ' kalem çıkarılsın mı?', { baslik: 'Sepeti boşalt', evet: 'Boşalt' });
    if (!ts.sy.gecerli()) return;
    if (evet) { _posBosalt(); _posSepetCiz(ts); }
    ts.aramaya();
  };
}

// Okutma ya da arama metni ve Enter.
async function _posOkut(ts) {
  var araG = ts.araG, sy = ts.sy;
  var v = araG.value.trim();
  if (!v || ts.okutuluyor) return;
  var o = _posOkutma(v), adet = o.adet;
  v = o.metin;
  if (!(adet > 0)) { bildir('Miktar sıfırdan büyük olmalı', 'hata'); return; }
  ts.okutuluyor = true;
  try {
    var l = await apiGet('/k/stok', { barkod: v, aktif: 1 });
    if (!sy.gecerli()) return;
    if (!l.length) {
      // barkod değilse: aramada tek ürün kaldıysa o eklenir
      var a = await apiGet('/k/stok', { q: v, aktif: 1, limit: 2 });
      if (!sy.gecerli()) return;
      if (a.length === 1) l = a;
    }
    if (l.length) { araG.value = ''; _posEkleCiz(ts, l[0], adet); _posUrunYukle(ts, ''); }
    else { bildir('Bu barkod ya da adla ürün bulunamadı: ' + v, 'hata'); araG.select(); }
  } catch (h) { bildir(h.message, 'hata'); } finally { ts.okutuluyor = false; araG.focus({ preventScroll: true }); }
}

async function _posSat(ts, odeme) {
  var el = ts.el, sy = ts.sy, secici = ts.secici;
  if (ts.satiyor || !_POS.sepet.length) return;
  _girdiBicimle(document.activeElement);
  var c = secici.cari();
  if (odeme === 'veresiye' && !c) { bildir('Veresiye satış için bir müşteri seçin', 'hata'); secici.odak(); return; }
  var h = _posHesap(), g = { odeme: odeme, satirlar: h.satirlar };
  if (c) g.cari_id = c.id;
  var ks = $('.pos-kasa', el), bs = $('.pos-banka', el);
  if (odeme === 'nakit' && ks) g.kasa_id = Number(ks.value);
  if (odeme === 'kart') {
    var banka = ts.hl.filter(function (x) { return x.tur === 'banka'; });
    if (!banka.length) { bildir('Kartla satış için önce bir banka hesabı ekleyin', 'hata'); ts.aramaya(); return; }
    g.banka_id = bs ? Number(bs.value) : banka[0].id;
  }
  var alinanG = $('.pos-alinan-g', el), alinan = 0;
  try { alinan = _posAlinanOku(alinanG.value); } catch (e) {
    if (odeme === 'nakit') { bildir(e.message, 'hata'); alinanG.focus(); return; }
    alinan = 0;
  }
  if (odeme === 'nakit' && alinan > 0 && alinan < h.t.odenecek) { bildir('Alınan tutar toplamdan az: ' + tl(r2(h.t.odenecek - alinan)) + ' eksik', 'hata'); alinanG.focus(); return; }
  ts.satiyor = true;
  var dugme = $('.pos-odeme [data-odeme="' + odeme + '"]', el);
  $$('.pos-odeme .btn', el).forEach(function (b) { b.disabled = true; });
  dugme.classList.add('mesgul');
  try {
    var r = await apiPost('/pos', g);
    var odemeAd = _posSatildi(r, odeme, alinan);
    bildir(r.no + ' kaydedildi: ' + tl(r.toplam) + ' (' + odemeAd + ')');
    if (!sy.gecerli()) return;
    secici.ayarla(null);
    alinanG.value = '';
    _posSonCiz(ts);
    if (lsAl('pv_pos_fis', '1') === '1') _posFisBas(ts);
  } catch (e) {
    bildir(e.message, 'hata');
  } finally {
    ts.satiyor = false;
    dugme.classList.remove('mesgul');
    if (sy.gecerli()) { _posSepetCiz(ts); ts.araG.focus(); }
  }
}
async function _posFisBas(ts) {
  var s = _POS.son;
  if (!s) return;
  try { fisYazdir(await apiGet('/belge/' + s.id), { odeme: s.odeme, alinan: s.alinan }); } catch (e) { bildir(e.message, 'hata'); } finally { ts.aramaya(); }
}
function _posSonCiz(ts) {
  var s = _POS.son, k = $('.pos-son', ts.el);
  k.innerHTML = s ? '<div class="pos-son-bilgi"><span>Son satış <a href="#/belge/' + esc(s.id) + '">' + esc(s.no) + '</a> · <b class="mono">' + esc(tl(s.toplam)) + '</b> · ' + esc(s.odeme) + '</span>' +
    '<button type="button" class="btn mini pos-fis">🧾 Fişi yazdır</button></div>' : '';
  var b = $('.pos-fis', k);
  if (b) b.onclick = function () { return _posFisBas(ts); };
}

// Odak ve tuşlar: bir pencere kapanınca odak aramaya döner; okuyucunun
// tuşları aramaya gider; F8 nakit, F9 kart, F10 veresiye.
function _posTuslar(ts) {
  var sy = ts.sy, araG = ts.araG, aramaya = ts.aramaya;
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
    if (!sy.gecerli()) return;
    if (e.target === araG || e.ctrlKey || e.altKey || e.metaKey) return;
    if (document.querySelector('#modalKatman .modal-arka')) return;
    var h = e.target;
    if (h && h.closest && h.closest('#zilPanel, #sbPanel, #kulAcilir')) return;
    var yaziAlani = h && (h.tagName === 'TEXTAREA' || h.tagName === 'SELECT' || h.isContentEditable ||
      (h.tagName === 'INPUT' && !/^(checkbox|radio|button|submit|reset|file|image|range|color)$/i.test(h.type)));
    if (yaziAlani) return;
    if (e.key === 'Enter') { e.preventDefault(); araG.focus(); _posOkut(ts); }
    else if (e.key.length === 1 && e.key !== ' ') araG.focus();
  };
  sy.dinle(document, 'keydown', yonlendir, true);
  var tuslar = function (e) {
    if (!sy.gecerli()) return;
    if (document.querySelector('#modalKatman .modal-arka')) return;
    var o = { F8: 'nakit', F9: 'kart', F10: 'veresiye' }[e.key];
    if (o) { e.preventDefault(); _posSat(ts, o); }
  };
  sy.dinle(document, 'keydown', tuslar);
}

// Hızlı satış: barkod ya da ad ile arama, ürün ızgarası, miktarı değişen
// sepet, nakit, kart ya da veresiye; satıştan sonra 80 mm fiş. Okuyucunun
// rakamları ve Enter bir okutmadır: ürün sepete girer, odak aramada kalır.
// "3*8690..." üç adet ekler. F8 nakit, F9 kart, F10 veresiye.
async function sayfaPos(kap, p) {
  var sy = _sayfa(kap, p), el = sy.el;
  baslik('Hızlı Satış');
  el.innerHTML = _posIskelet();
  var ts = {
    sy: sy, el: el, araG: $('.pos-ara', el), urunler: $('.pos-urunler', el), satirKap: $('.pos-satirlar', el),
    satiyor: false, okutuluyor: false, hl: [], urunSayac: 0,
    kdvVars: S.firma && S.firma.varsayilan_kdv !== undefined && S.firma.varsayilan_kdv !== null ? Number(S.firma.varsayilan_kdv) : 20
  };
  // Her işlemden sonra odak aramaya döner: okuyucunun sonraki barkodu oraya düşer.
  // Odak kaydırmadan geçer: tek sütunda yeni eklenen satır görünür kalır.
  ts.aramaya = function () { if (sy.gecerli() && !document.querySelector('#modalKatman .modal-arka')) ts.araG.focus({ preventScroll: true }); };
  ts.secici = cariSecici($('.pos-cari', el), { cari: _POS.cari, tur: 'musteri', yerTutucu: 'Müşteri (boşsa Perakende Müşteri)', degisti: function (c) { _POS.cari = c; if (c) ts.aramaya(); } });
  _posHesapSecimi(ts);
  _posSepetOlaylari(ts);
  ts.araG.addEventListener('keydown', function (e) {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    _posOkut(ts);
  });
  // Müşteri, alınan ya da miktar kutusuna düşen okutma da sepete gider.
  okuyucuDinle(sy, function (kod) { ts.araG.value = kod; ts.araG.focus({ preventScroll: true }); _posOkut(ts); }, function (h) { return h === ts.araG; });
  ara(ts.araG, function (v) { if (!/^\d{6,}$/.test(v)) _posUrunYukle(ts, v); }, 200);
  var otoK = $('.pos-fis-oto input', el);
  otoK.checked = lsAl('pv_pos_fis', '1') === '1';
  otoK.onchange = function () { lsYaz('pv_pos_fis', otoK.checked ? '1' : '0'); ts.aramaya(); };
  $('.pos-hesap', el).addEventListener('change', ts.aramaya);
  $$('.pos-odeme .btn', el).forEach(function (b) { b.onclick = function () { _posSat(ts, b.dataset.odeme); }; });
  _posTuslar(ts);
  _posSonCiz(ts);
  _posSepetCiz(ts);
  _posUrunYukle(ts, '');
  setTimeout(function () { if (sy.gecerli()) ts.araG.focus(); }, 0);
}

sayfaKaydet('pos', sayfaPos);
