/* Polvarine — hızlı satış (kasa ekranı). */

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

sayfaKaydet('pos', sayfaPos);
