/* Polvarine — belge düzenleyici: #/belge/<id> ve #/belge/<tur>/<yon>/yeni. */

/* ---------- Belge düzenleyici ---------- */

var _TEVKIFAT = [['0/10', 'Yok'], ['2/10', '2/10'], ['3/10', '3/10'], ['4/10', '4/10'], ['5/10', '5/10'], ['7/10', '7/10'], ['9/10', '9/10'], ['10/10', '10/10']];
var _FIN_TUR = { tahsilat: 'Tahsilat', odeme: 'Ödeme', borc_dekont: 'Borç dekontu', alacak_dekont: 'Alacak dekontu' };

// Açık düzenleyici: kısayollar ve sayfadan çıkış uyarısı için.
var _BELGE = null;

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

// Düzenleyicinin iskeleti: başlık formu, satır tablosu, açıklamalar ve toplam kutusu.
function _bIskelet(B, fatura, etiket) {
  return '<div class="kart belge-kart"><div class="kart-bas">' +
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
}

// Başlık formu: cari seçici ve bilgileri, numara ön izlemesi, tarih, vade,
// fiyat türü, tevkifat, durum, proforma, teslim adresi ve açıklama.
function _bBaslikFormu(ed) {
  var B = ed.B, el = ed.el;
  var cariBilgi = $('.b-cari-bilgi', el), vadeG = ed.vadeG, tarihG = ed.tarihG;
  var cariGoster = function () {
    var c = B.cari;
    cariBilgi.textContent = c ? [c.adres, [c.ilce, c.il].filter(Boolean).join(' / '), c.vergi_dairesi || c.vergi_no ? 'VD: ' + [c.vergi_dairesi, c.vergi_no].filter(Boolean).join(' ') : ''].filter(Boolean).join(' · ') : '';
  };
  var secici = cariSecici($('.b-cari', el), {
    cari: B.cari, tur: (B.yon === 'satis' || B.yon === 'satis_iade') ? 'musteri' : 'tedarikci',
    degisti: function (c) {
      B.cari = c;
      if (c && !B.id && !vadeG.value && Number(c.vade_gun) > 0) { vadeG.value = gunEkle(tarihG.value || bugun(), Number(c.vade_gun)); B.vade = vadeG.value; }
      cariGoster(); _bKirlet(ed);
      // seçilen cariden sonra satırların girildiği yere: okutma satır ekler
      if (c && ed.hizli && ed.sy.gecerli()) ed.hizli.focus();
    }
  });
  if (!B.id && B.cari && !vadeG.value && Number(B.cari.vade_gun) > 0) { vadeG.value = gunEkle(tarihG.value || bugun(), Number(B.cari.vade_gun)); B.vade = vadeG.value; }
  if (B.cari && B.cari.id) {
    apiGet('/k/cari/' + B.cari.id).then(function (c) { if (ed.sy.gecerli() && B.cari && B.cari.id === c.id) { B.cari = c; secici.ayarla(c); cariGoster(); } }).catch(function () { /* gösterilen ad kalır */ });
  }
  cariGoster();
  _bNoOnizle(ed);
  ed.noG.addEventListener('input', function () { B.no = ed.noG.value; _bKirlet(ed); });
  tarihG.addEventListener('change', function () { B.tarih = tarihG.value; _bKirlet(ed); _bNoOnizle(ed); });
  vadeG.addEventListener('change', function () { B.vade = vadeG.value; _bKirlet(ed); });
  $('.b-kdvdahil', el).addEventListener('change', function (e) {
    B.kdv_dahil = Number(e.target.value);
    $('table.satir th:nth-child(6)', el).textContent = 'Fiyat' + (B.kdv_dahil ? ' (KDV dahil)' : '');
    _bKirlet(ed); _bHesapla(ed);
  });
  if (ed.fatura) {
    $('.b-tev', el).addEventListener('change', function (e) { B.tev = e.target.value; _bKirlet(ed); _bHesapla(ed); });
    $('.b-proforma', el).addEventListener('change', function (e) { B.proforma = e.target.checked ? 1 : 0; _bKirlet(ed); });
  }
  $('.b-durum', el).addEventListener('change', function (e) { B.durum = e.target.value; _bKirlet(ed); _bDurumGoster(ed); });
  $('.b-teslim', el).addEventListener('input', function (e) { B.teslim_adresi = e.target.value; _bKirlet(ed); });
  $('.b-aciklama', el).addEventListener('input', function (e) { B.aciklama = e.target.value; _bKirlet(ed); });
  _bDurumGoster(ed);
  return secici;
}

// Numara ön izlemesi: alan boş bırakılırsa sunucunun vereceği numara.
function _bNoOnizle(ed) {
  var B = ed.B;
  if (B.id) return;
  var benim = ++ed.onizSayac;
  apiGet('/belge-no', { tur: B.tur, yon: B.yon, tarih: ed.tarihG.value }).then(function (r) {
    if (benim === ed.onizSayac && ed.sy.gecerli()) ed.noG.placeholder = r.no + ' (otomatik)';
  }).catch(function () { ed.noG.placeholder = 'otomatik'; });
}

function _bDurumGoster(ed) {
  var B = ed.B, d = DURUM_ROZET[B.durum] || [B.durum, ''];
  $('.b-durum-rozet', ed.el).innerHTML = '<span class="rozet ' + esc(d[1]) + '">' + esc(d[0]) + '</span>' + (B.proforma ? ' <span class="rozet sari">Proforma</span>' : '');
}

// Kaynak belge ve bu belgeden oluşturulanlara bağlantılar, bağlı ödemeler.
function _bBaglarCiz(ed) {
  var d = ed.B.sunucu, kap = $('.b-baglar', ed.el), od = $('.b-odemeler', ed.el);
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

// Sunucunun aldığı belge gövdesi.
function _bGovde(ed) {
  var B = ed.B, fatura = ed.fatura, noG = ed.noG, tarihG = ed.tarihG, vadeG = ed.vadeG;
  var l = _bTemizSatirlar(B);
  if (!l.length) throw new Error('Belgeye en az bir satır ekleyin');
  if (!B.cari || !B.cari.id) { ed.secici.odak(); throw new Error('Lütfen bir cari seçin'); }
  var son = -1;
  B.satirlar.forEach(function (s, i) { if (!_satirBos(s)) son = i; });
  var satirlar = B.satirlar.slice(0, son + 1).map(function (s, i) {
    var t = l.find(function (x) { return x._i === i; });
    if (!t) return { aciklama: '' };
    return { stok_id: t.stok_id, aciklama: t.aciklama, miktar: t.miktar, birim: t.birim, fiyat: t.fiyat, iskonto_oran: t.iskonto_oran, kdv_oran: t.kdv_oran };
  });
  var tv = _bTevkifat(ed);
  var g = {
    tur: B.tur, yon: B.yon, tarih: tarihG.value || bugun(), vade: vadeG.value || '', cari_id: B.cari.id,
    kdv_dahil: B.kdv_dahil, proforma: fatura ? B.proforma : 0, tevkifat_pay: tv[0], tevkifat_payda: tv[1], durum: B.durum,
    aciklama: B.aciklama, teslim_adresi: B.teslim_adresi, satirlar: satirlar
  };
  if (noG.value.trim()) g.no = noG.value.trim();
  if (B.saat) g.saat = B.saat;
  return g;
}

// Kaydeder; sunucunun geri okuduğu belgeyi verir.
async function _bKaydet(ed) {
  var B = ed.B, el = ed.el, sy = ed.sy, kdvVars = ed.kdvVars;
  if (ed.kaydediliyor) return null;
  _girdiBicimle(document.activeElement);
  var g;
  try { g = _bGovde(ed); } catch (e) { bildir(e.message, 'hata'); return null; }
  var sahipsiz = _bSahipsiz(B);
  if (sahipsiz.length) {
    ed.kaydediliyor = true;
    var tamam = await onayla(_bSahipsizMetin(sahipsiz) + '; kaydedilirse ' + (sahipsiz.length === 1 ? 'bu satır' : 'bu satırlar') +
      ' belgeye alınmaz. Yine de kaydedilsin mi?', { baslik: 'Açıklamasız satır', evet: 'Satırsız kaydet', hayir: 'Düzenlemeye dön' });
    ed.kaydediliyor = false;
    if (!tamam) return null;
  }
  ed.kaydediliyor = true;
  $$('.b-dugmeler button', el).forEach(function (x) { x.disabled = true; });
  try {
    var r = B.id ? await apiPut('/belge/' + B.id, g) : await apiPost('/belge', g);
    var d = await apiGet('/belge/' + r.id);
    ed.kirli = false;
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
    ed.kaydediliyor = false;
    $$('.b-dugmeler button', el).forEach(function (x) { x.disabled = false; });
  }
}

async function _bYazdir(ed) {
  var d = ed.B.sunucu;
  if (!d || ed.kirli) { d = await _bKaydet(ed); if (!d) return; }
  belgeYazdir(d);
}

async function _bDonustur(ed, hedef) {
  var B = ed.B;
  if (ed.kirli && !await _bKaydet(ed)) return;
  var hedefAd = turAd(hedef, B.yon);
  if (!await onayla(B.no + ' numaralı ' + ed.etiket.toLocaleLowerCase('tr-TR') + ' ' + hedefAd.toLocaleLowerCase('tr-TR') + ' belgesine dönüştürülsün mü? Kaynak belge kapanır.', { baslik: 'Dönüştür', tehlike: false, evet: 'Dönüştür' })) return;
  try {
    var r = await apiPost('/belge/' + B.id + '/donustur', { hedef: hedef });
    var d = await apiGet('/belge/' + r.id);
    bildir(d.no + ' oluşturuldu (' + d.etiket + ')');
    _git('#/belge/' + d.id);
  } catch (e) { bildir(e.message, 'hata'); }
}

async function _bSil(ed) {
  var B = ed.B;
  if (!yonetici()) { bildir('Silme işlemi için yönetici yetkisi gerekir', 'hata'); return; }
  if (!await onayla('"' + B.no + '" numaralı ' + ed.etiket.toLocaleLowerCase('tr-TR') + ' kalıcı olarak silinsin mi? Bu işlem geri alınamaz.', { baslik: 'Belgeyi sil', evet: 'Sil' })) return;
  try {
    await apiDel('/belge/' + B.id);
    ed.kirli = false;
    bildir(B.no + ' silindi');
    _git('#/belgeler/' + B.tur + '/' + B.yon);
  } catch (e) { bildir(e.message, 'hata'); }
}

// Kayıtlı faturanın açık kalanı için bu faturaya bağlı tahsilat ya da ödeme.
function _bOdemeTur(B) { return B.yon === 'satis' || B.yon === 'alis_iade' ? 'tahsilat' : 'odeme'; }
async function _bOdemeAl(ed) {
  var B = ed.B, sy = ed.sy, kdvVars = ed.kdvVars, odemeTur = _bOdemeTur(B);
  // değişmişse önce kaydedilir; kalan, sunucunun sakladığı faturadan
  var d0 = B.sunucu;
  if (ed.kirli) { d0 = await _bKaydet(ed); if (!d0) return; }
  var kalan = paraYuvarla(Number(d0.odenecek) - Number(d0.odenen || 0));
  if (!(kalan > 0.004)) { bildir(d0.no + ' faturasının açık kalanı yok', 'bilgi'); return; }
  var r = await sayfaHizmeti('finans', 'finansFormu')({ tur: odemeTur, cari: B.cari, belge_id: B.id, tutar: kalan, aciklama: d0.no + ' numaralı fatura' });
  if (!r || !sy.gecerli()) return;
  try { var d = await apiGet('/belge/' + B.id); if (sy.gecerli()) _editorCiz(sy, _belgedenDurum(d, kdvVars), kdvVars); } catch (e) { bildir(e.message, 'hata'); }
}

// Düzenleyicinin düğmeleri: kaydet, yazdır, ödeme, dönüştür, yeni, sil.
function _bDugmeler(ed) {
  var B = ed.B, etiket = ed.etiket, odemeTur = _bOdemeTur(B);
  var acikKalan = B.sunucu ? paraYuvarla(Number(B.sunucu.odenecek) - Number(B.sunucu.odenen || 0)) : 0;
  var odemeAlinir = ed.fatura && B.id && B.durum !== 'iptal' && !B.proforma && acikKalan > 0.004 && (!kasiyer() || odemeTur === 'tahsilat');
  _dugmeler($('.b-dugmeler', ed.el), [
    { metin: 'Kaydet', sinif: 'ana-btn b-kaydet', baslik: 'Kaydet (Ctrl+S)', tik: function () { return _bKaydet(ed); } },
    { metin: 'Yazdır', sinif: 'b-yazdir', baslik: 'Yazdır (Ctrl+P)', tik: function () { return _bYazdir(ed); } },
    odemeAlinir ? { metin: odemeTur === 'tahsilat' ? '💰 Tahsilat' : '💸 Ödeme', sinif: 'b-odeme-al', baslik: 'Kalan ' + tl(acikKalan) + ' için bu faturaya bağlı ' + (odemeTur === 'tahsilat' ? 'tahsilat' : 'ödeme'), tik: function () { return _bOdemeAl(ed); } } : null
  ].concat(B.id && B.durum !== 'iptal' ? (DONUSUM[B.tur] || []).map(function (h) {
    return { metin: '→ ' + turAd(h, B.yon), sinif: 'b-donustur', baslik: 'Bu belgeden ' + turAd(h, B.yon) + ' oluştur', tik: function () { _bDonustur(ed, h); } };
  }) : []).concat([
    B.id ? { metin: '+ Yeni', sinif: 'b-yeni', baslik: 'Yeni ' + etiket, tik: function () { _git('#/belge/' + B.tur + '/' + B.yon + '/yeni'); } } : null,
    B.id && yonetici() ? { metin: 'Sil', sinif: 'tehlike b-sil', tik: function () { return _bSil(ed); } } : null
  ]));
}

// Düzenleyiciyi çizer: başlık formu, satır tablosu, toplamlar, bağlar ve düğmeler.
function _editorCiz(sy, B, kdvVars) {
  var el = sy.el;
  var fatura = B.tur === 'fatura';
  var etiket = turAd(B.tur, B.yon);
  baslik(B.id ? etiket + ' ' + B.no : 'Yeni ' + etiket);
  el.innerHTML = _bIskelet(B, fatura, etiket);
  var ed = {
    sy: sy, el: el, B: B, kdvVars: kdvVars, fatura: fatura, etiket: etiket, kirli: false, kaydediliyor: false, onizSayac: 0,
    tbody: $('.b-satirlar', el), toplamKutu: $('.b-toplam', el), noG: $('.b-no', el), tarihG: $('.b-tarih', el), vadeG: $('.b-vade', el)
  };
  ed.secici = _bBaslikFormu(ed);
  _bSatirOlaylari(ed);
  var hizli = ed.hizli = _bHizliEkle(ed);
  _bBaglarCiz(ed);
  _bDugmeler(ed);
  _bSatirlariCiz(ed);
  _bSunucuToplamlari(ed);
  _BELGE = {
    el: el, kaydet: function () { return _bKaydet(ed); }, yazdir: function () { return _bYazdir(ed); }, stokEkle: function (s) { _bStokEkle(ed, s); },
    kirli: function () { return ed.kirli; }, birak: function () { ed.kirli = false; }
  };
  // Kısayollar: Ctrl+S kaydeder, Ctrl+P yazdırır.
  sy.dinle(document, 'keydown', function (e) {
    if (!(e.ctrlKey || e.metaKey) || e.altKey || document.querySelector('#modalKatman .modal-arka') || !$('.belge-kart', el)) return;
    var k = e.key.toLowerCase();
    if (k === 's') { e.preventDefault(); _bKaydet(ed); } else if (k === 'p') { e.preventDefault(); _bYazdir(ed); }
  });
  setTimeout(function () {
    if (!sy.gecerli()) return;
    if (!B.cari) ed.secici.odak(); else if (!B.id) hizli.focus();
  }, 0);
}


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
