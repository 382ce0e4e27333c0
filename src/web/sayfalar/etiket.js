/* Polvarine — etiket ve barkod sayfası. */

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
    '<option value="3:37:8">A4, 3 × 8 (70 × 37 mm)</option><option value="3:33.9:8">A4, 3 × 8 (70 × 33,9 mm)</option><option value="4:25.4:10">A4, 4 × 10 (52,5 × 25,4 mm)</option><option value="2:42.3:7">A4, 2 × 7 (105 × 42,3 mm)</option></select></div>' +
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
    etiketYazdir(_ETIKET.ogeler, { sutun: Number(d[0]), yukseklik: Number(d[1]), satir: Number(d[2]), fiyatYok: !$('.e-fiyat', el).checked });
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

sayfaKaydet('etiket', sayfaEtiket);
