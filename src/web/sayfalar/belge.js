/* Polvarine — belge düzenleyici: #/belge/<id> ve #/belge/<tur>/<yon>/yeni. */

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

sayfaKaydet('belge', sayfaBelge);
