/* Polvarine — belge düzenleyicinin satır tablosu ve toplamları. Düzenleyicinin
 * durumu ed nesnesindedir (belge.js'teki _editorCiz kurar): ed.B belge, ed.el
 * sayfa, ed.tbody satırlar, ed.toplamKutu toplamlar, ed.kirli kaydedilmemiş
 * değişiklik var mı. */

/* ---------- Satır tablosu ---------- */

function _bosSatir(kdv) {
  return { stok_id: null, stok_kod: '', aciklama: '', miktar: '1', birim: 'Adet', fiyat: '', iskonto_oran: '', kdv_oran: String(kdv) };
}
function _satirBos(s) { return !s.stok_id && !String(s.aciklama || '').trim(); }

// Belge değişti: başlık • ile işaretlenir.
function _bKirlet(ed) { ed.kirli = true; $('.b-baslik', ed.el).textContent = (ed.B.id ? ed.B.no : 'Yeni belge') + ' •'; }

function _bKdvSec(v) {
  var l = KDV_ORAN.map(Number);
  if (l.indexOf(Number(v)) < 0) l.push(Number(v));
  return l.sort(function (x, y) { return x - y; }).map(function (k) { return '<option value="' + esc(k) + '"' + (Number(k) === Number(v) ? ' selected' : '') + '>%' + esc(k) + '</option>'; }).join('');
}

// Stoğun bu belgedeki fiyatı: alışta alış, satışta satış fiyatı.
function _bFiyat(B, s) {
  var alis = B.yon === 'alis' || B.yon === 'alis_iade';
  return Number(alis ? s.alis_fiyat : s.satis_fiyat) || 0;
}
function _bStokaBagla(ed, i, s) {
  var B = ed.B, r = B.satirlar[i];
  r.stok_id = s.id; r.stok_kod = s.kod || ''; r.aciklama = s.ad || '';
  r.birim = s.birim || 'Adet';
  r.kdv_oran = String(s.kdv !== undefined && s.kdv !== null ? Number(s.kdv) : ed.kdvVars);
  r.fiyat = _tutarGirdi(_bFiyat(B, s), 6);
  if (B.cari && Number(B.cari.iskonto) && !r.iskonto_oran) r.iskonto_oran = sayiYaz(B.cari.iskonto, 6);
  if (!String(r.miktar).trim()) r.miktar = '1';
}
// Stoğu 1 miktarla ekler; stok zaten bir satırdaysa o satıra 1 ekler.
function _bStokEkle(ed, s) {
  var B = ed.B;
  var var_ = B.satirlar.findIndex(function (r) { return r.stok_id && Number(r.stok_id) === Number(s.id); });
  var odak;
  if (var_ >= 0) {
    var m;
    try { m = sayi(B.satirlar[var_].miktar, 1); } catch (e) { m = 0; }
    B.satirlar[var_].miktar = sayiYaz(m + 1, 6);
    odak = var_;
  } else {
    var bos = B.satirlar.findIndex(_satirBos);
    if (bos < 0) { B.satirlar.push(_bosSatir(ed.kdvVars)); bos = B.satirlar.length - 1; }
    _bStokaBagla(ed, bos, s);
    odak = bos;
  }
  _bKirlet(ed);
  _bSatirlariCiz(ed);
  var g = $('tr[data-i="' + odak + '"] [data-k="miktar"]', ed.tbody);
  if (g) { g.focus(); g.select(); }
}

function _bSonaBos(ed) {
  var son = ed.B.satirlar[ed.B.satirlar.length - 1];
  if (!son || !_satirBos(son)) ed.B.satirlar.push(_bosSatir(ed.kdvVars));
}

function _bSilDugmesi(B, i) {
  var s = B.satirlar[i];
  return _satirBos(s) && i === B.satirlar.length - 1 ? '' : '<button type="button" class="btn mini s-sil" title="Satırı sil">✕</button>';
}
function _bSatirHtml(B, s, i) {
  var g = function (k, sinif, ek) { return '<input type="text" data-k="' + k + '" class="' + (sinif || '') + '" value="' + esc(s[k]) + '"' + (ek || '') + '>'; };
  return '<tr data-i="' + i + '"><td class="soluk orta">' + (i + 1) + '</td>' +
    '<td class="mono soluk s-kod" style="font-size:12px">' + esc(s.stok_kod || (s.stok_id ? '#' + s.stok_id : '')) + '</td>' +
    '<td>' + g('aciklama', 's-ac', ' placeholder="Stok adı, kodu, barkodu ya da serbest metin"') + '</td>' +
    '<td>' + g('miktar', 'sag mono', ' inputmode="decimal" data-bicim="sayi"') + '</td>' +
    '<td>' + g('birim', '', ' list="bBirimler"') + '</td>' +
    '<td>' + g('fiyat', 'sag mono', ' inputmode="decimal" data-bicim="fiyat" placeholder="0,00"') + '</td>' +
    '<td>' + g('iskonto_oran', 'sag mono', ' inputmode="decimal" data-bicim="sayi" placeholder="0"') + '</td>' +
    '<td><select data-k="kdv_oran">' + _bKdvSec(s.kdv_oran) + '</select></td>' +
    '<td class="sag mono s-tutar"></td>' +
    '<td class="s-islem">' + _bSilDugmesi(B, i) + '</td></tr>';
}
// Stok araması: satırın açıklama alanı ve hızlı ekleme alanı için.
function _bStokAramasi(ed, sec) {
  return {
    ara: function (q) { return apiGet('/k/stok', { q: q, aktif: 1, limit: 15 }); },
    etiket: function (s) { return s.ad; },
    alt: function (s) { return [s.kod, s.barkod, 'Stok: ' + miktar(s.miktar) + ' ' + (s.birim || '')].filter(Boolean).join(' · '); },
    sag: function (s) { return tl(_bFiyat(ed.B, s)); },
    sec: sec
  };
}
// Satırın açıklama alanındaki stok araması.
function _bSatirBagla(ed, tr) {
  var B = ed.B;
  otoTamamla($('input.s-ac', tr), _bStokAramasi(ed, function (s) {
    var i = Number(tr.dataset.i);
    var var_ = B.satirlar.findIndex(function (r, j) { return j !== i && r.stok_id && Number(r.stok_id) === Number(s.id); });
    if (var_ >= 0 && !B.satirlar[i].stok_id) { B.satirlar.splice(i, 1); _bStokEkle(ed, s); return; }
    _bStokaBagla(ed, i, s); _bKirlet(ed); _bSatirlariCiz(ed);
    var m = $('tr[data-i="' + i + '"] [data-k="miktar"]', ed.tbody);
    if (m) { m.focus(); m.select(); }
  }));
}
function _bSatirlariCiz(ed) {
  _bSonaBos(ed);
  ed.tbody.innerHTML = ed.B.satirlar.map(function (s, i) { return _bSatirHtml(ed.B, s, i); }).join('');
  $$('tr', ed.tbody).forEach(function (tr) { _bSatirBagla(ed, tr); });
  _bHesapla(ed);
}

function _bSonrakiHucre(ed, g, tr, i) {
  var B = ed.B, tbody = ed.tbody;
  var hucreler = $$('input, select', tr);
  var j = hucreler.indexOf(g);
  if (j >= 0 && j < hucreler.length - 1) { hucreler[j + 1].focus(); if (hucreler[j + 1].select) hucreler[j + 1].select(); return; }
  if (i === B.satirlar.length - 1) { _bSonaBos(ed); _bSatirlariCiz(ed); }
  var sonraki = $('tr[data-i="' + (i + 1) + '"] [data-k="aciklama"]', tbody);
  if (!sonraki) { B.satirlar.push(_bosSatir(ed.kdvVars)); _bSatirlariCiz(ed); sonraki = $('tr[data-i="' + (i + 1) + '"] [data-k="aciklama"]', tbody); }
  if (sonraki) sonraki.focus();
}

// Satır tablosunun olayları: yazılan değer, seçim, silme, Enter ile gezinme.
function _bSatirOlaylari(ed) {
  var B = ed.B, tbody = ed.tbody;
  tbody.addEventListener('input', function (e) {
    var k = e.target.dataset.k;
    if (!k) return;
    var tr = e.target.closest('tr'), i = Number(tr.dataset.i);
    B.satirlar[i][k] = e.target.value;
    _bKirlet(ed);
    if (i === B.satirlar.length - 1 && !_satirBos(B.satirlar[i])) {
      // yazılan satır artık yedek satır değil: silme düğmesini alır, ardına yeni yedek satır gelir
      B.satirlar.push(_bosSatir(ed.kdvVars));
      $('.s-islem', tr).innerHTML = _bSilDugmesi(B, i);
      var gecici = document.createElement('tbody');
      gecici.innerHTML = _bSatirHtml(B, B.satirlar[i + 1], i + 1);
      var yeniTr = gecici.firstChild;
      tbody.appendChild(yeniTr);
      _bSatirBagla(ed, yeniTr);
    }
    _bHesapla(ed);
  });
  tbody.addEventListener('change', function (e) {
    if (e.target.tagName === 'SELECT' && e.target.dataset.k) {
      B.satirlar[Number(e.target.closest('tr').dataset.i)][e.target.dataset.k] = e.target.value;
      _bKirlet(ed); _bHesapla(ed);
    }
  });
  tbody.addEventListener('click', function (e) {
    var b = e.target.closest('.s-sil');
    if (!b) return;
    B.satirlar.splice(Number(b.closest('tr').dataset.i), 1);
    _bKirlet(ed); _bSatirlariCiz(ed);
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
          _bStokEkle(ed, l[0]);
        } else _bSonrakiHucre(ed, g, tr, i);
      }).catch(function () { _bSonrakiHucre(ed, g, tr, i); });
      return;
    }
    e.preventDefault();
    _bSonrakiHucre(ed, g, tr, i);
  });
}

// Hızlı ekleme alanı: barkod ya da kod ve Enter, ya da listeden bir stok.
function _bHizliEkle(ed) {
  var hizli = $('.b-hizli', ed.el);
  otoTamamla(hizli, _bStokAramasi(ed, function (s) { hizli.value = ''; _bStokEkle(ed, s); hizli.focus(); }));
  hizli.addEventListener('keydown', function (e) {
    if (e.key !== 'Enter' || e.defaultPrevented) return;
    e.preventDefault();
    _bBarkodEkle(ed, hizli);
  });
  // Başlık alanlarına ya da bir hücreye düşen okutma da satır ekler; açıklama
  // hücresi okutmayı kendisi karşılar.
  okuyucuDinle(ed.sy, function (kod) { hizli.value = kod; hizli.focus(); _bBarkodEkle(ed, hizli); },
    function (h) { return h === hizli || (h.dataset && h.dataset.k === 'aciklama'); });
  return hizli;
}
// Hızlı ekleme alanındaki barkod ya da kod o stoğu satır olarak ekler.
async function _bBarkodEkle(ed, hizli) {
  var v = hizli.value.trim();
  if (!v) return;
  try {
    var l = await apiGet('/k/stok', { barkod: v });
    if (!ed.sy.gecerli()) return;
    if (l.length) { hizli.value = ''; _bStokEkle(ed, l[0]); hizli.focus(); }
    else bildir('Bu barkod ya da kodla stok bulunamadı: ' + v, 'hata');
  } catch (h) { bildir(h.message, 'hata'); }
}

/* ---------- Toplamlar ---------- */

function _bTevkifat(ed) {
  if (!ed.fatura) return [0, 10];
  var p = String(ed.B.tev || '0/10').split('/');
  var pay = Math.trunc(Number(p[0]) || 0), payda = Math.trunc(Number(p[1]) || 10) || 10;
  return [pay, payda];
}

// Açıklaması ve stoğu olmayan ama miktar, fiyat ya da iskonto yazılmış
// satırların sıra numaraları: sunucu böyle satırı belgeye almaz.
function _bSahipsiz(B) {
  var l = [];
  B.satirlar.forEach(function (s, i) {
    if (!_satirBos(s)) return;
    var m = String(s.miktar || '').trim();
    if (String(s.fiyat || '').trim() || String(s.iskonto_oran || '').trim() || (m && m !== '1')) l.push(i + 1);
  });
  return l;
}
function _bSahipsizMetin(l) {
  return (l.length === 1 ? l[0] + '. satırın' : l.join(', ') + '. satırların') + ' açıklaması ve stoğu yok';
}

// Satırlar sunucunun tutacağı gibi; ilk satır hatasını fırlatır.
function _bTemizSatirlar(B) {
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

// Toplam kutusunun HTML'i: ara toplam, iskonto, KDV kırılımı, genel toplam,
// tevkifat ve (kayıtlı, değişmemiş belgede) ödenen ve kalan.
function _bToplamHtml(ed, l, t, tv) {
  var B = ed.B, fatura = ed.fatura;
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
  var sahipsiz = _bSahipsiz(B);
  if (sahipsiz.length) h += '<span class="b-sahipsiz">⚠ ' + esc(_bSahipsizMetin(sahipsiz)) + '; kaydedilirse belgeye alınmaz.</span>';
  $$('tr', ed.tbody).forEach(function (tr) { tr.classList.toggle('sahipsiz', sahipsiz.indexOf(Number(tr.dataset.i) + 1) >= 0); });
  if (B.sunucu && !ed.kirli && (B.sunucu.odemeler || []).length) {
    var kalan = paraYuvarla(Number(B.sunucu.odenecek) - Number(B.sunucu.odenen));
    h += satir('Ödenen', tl(B.sunucu.odenen), 'odenen', 'soluk') + satir('Kalan', tl(kalan), 'kalan', kalan > 0.004 ? 'kirmizi kalin' : 'yesil');
  }
  return h;
}

// Canlı toplamlar, sunucunun hesaplayacağı gibi.
function _bHesapla(ed) {
  var l, tbody = ed.tbody;
  $$('tr', tbody).forEach(function (tr) { tr.classList.remove('hatali'); });
  try { l = _bTemizSatirlar(ed.B); } catch (e) {
    ed.toplamKutu.innerHTML = '<span class="kirmizi" style="grid-column:1/-1">' + esc(e.message) + '</span>';
    $$('.s-tutar', tbody).forEach(function (c) { c.textContent = ''; });
    return null;
  }
  var tv = _bTevkifat(ed);
  var t = belgeHesapla(l, ed.B.kdv_dahil, tv[0], tv[1]);
  $$('.s-tutar', tbody).forEach(function (c) { c.textContent = ''; });
  l.forEach(function (s) { var c = $('tr[data-i="' + s._i + '"] .s-tutar', tbody); if (c) c.textContent = para(s.tutar); });
  ed.toplamKutu.innerHTML = _bToplamHtml(ed, l, t, tv);
  return t;
}

// Kayıtlı belge sunucunun sakladığı toplamları gösterir.
function _bSunucuToplamlari(ed) {
  var d = ed.B.sunucu;
  if (!d) return;
  ['ara_toplam', 'iskonto_toplam', 'kdv_toplam', 'genel_toplam', 'tevkifat_tutar', 'odenecek'].forEach(function (k) {
    var c = $('[data-t="' + k + '"]', ed.toplamKutu);
    if (c) c.textContent = (k === 'iskonto_toplam' || k === 'tevkifat_tutar') && Number(d[k]) ? '− ' + tl(d[k]) : tl(d[k]);
  });
}
