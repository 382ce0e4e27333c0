/* Polvarine — hızlı satışın sepeti: sepetin kendisi ve kuralları, çizimi
 * olmadan. Sepet _POS'ta durur, sayfalar arasında gezilince kaybolmaz; satış
 * ekranı (pos.js) onu bu işlevlerle değiştirir ve her değişiklikten sonra
 * yeniden çizer. */

// Sepet sayfalar arasında gezilince kaybolmasın diye burada tutulur.
// vurgu: son eklenen ya da değişen ürünün stok kimliği.
var _POS = { sepet: [], cari: null, son: null };

function _posFiyat(s) { return Number(s.satis_fiyat) || 0; }

// Ürünü sepete adet kadar ekler; sepetteyse miktarı artar.
function _posEkle(s, adet, kdvVars) {
  var var_ = _POS.sepet.find(function (x) { return Number(x.stok_id) === Number(s.id); });
  if (var_) var_.miktar = Math.round((var_.miktar + adet) * 1000) / 1000;
  else _POS.sepet.push({ stok_id: s.id, aciklama: s.ad, birim: s.birim || 'Adet', fiyat: _posFiyat(s), kdv_oran: s.kdv !== undefined && s.kdv !== null ? Number(s.kdv) : kdvVars, miktar: adet });
  _POS.vurgu = s.id;
}
// Satırın miktarını fark kadar değiştirir; bir ve altına inen satır çıkar.
function _posArtir(i, fark) {
  var x = _POS.sepet[i];
  if (fark < 0 && !(x.miktar > 1)) { _POS.sepet.splice(i, 1); return; }
  x.miktar = Math.round((x.miktar + fark) * 1000) / 1000;
  _POS.vurgu = x.stok_id;
}
function _posCikar(i) { _POS.sepet.splice(i, 1); }
// Yazılan miktar: sıfır ya da altı satırı çıkarır.
function _posMiktar(i, n) {
  if (!(n > 0)) _POS.sepet.splice(i, 1); else _POS.sepet[i].miktar = n;
}
function _posBosalt() { _POS.sepet = []; }
function _posKalem() {
  var adet = 0;
  _POS.sepet.forEach(function (x) { adet += x.miktar; });
  return { kalem: _POS.sepet.length, adet: adet };
}

// Sepetin satırları sunucunun belge satırları olarak ve toplamları (fiyatlar KDV dahil).
function _posHesap() {
  var l = _POS.sepet.map(function (x) { return { stok_id: x.stok_id, aciklama: x.aciklama, miktar: x.miktar, birim: x.birim, fiyat: x.fiyat, iskonto_oran: 0, kdv_oran: x.kdv_oran }; });
  return { satirlar: l, t: belgeHesapla(l, 1, 0, 10) };
}

// Okutulan metin: "3*8690..." üç adet demektir. {adet, metin}
function _posOkutma(v) {
  var adet = 1, m = /^(\d+(?:[.,]\d+)?)\s*[*xX×]\s*(.+)$/.exec(v);
  if (m) { adet = sayi(m[1]); v = m[2].trim(); }
  return { adet: adet, metin: v };
}

// "Alınan" kutusundaki tutar: boşsa 0; okunamayan, eksi, tutar sınırını
// (1.000.000.000.000) aşan ya da ikiden çok ondalıklı bir tutar hata verir.
function _posAlinanOku(v) {
  v = String(v || '').trim();
  if (!v) return 0;
  var n = sayi(v);
  if (!isFinite(n) || Math.abs(n) > 1e12) throw new Error('Alınan tutar çok büyük (en fazla 1.000.000.000.000)');
  if (n < 0) throw new Error('Alınan tutar eksi olamaz');
  if (Math.abs(Math.round(n * 100) / 100 - n) > 4 * Number.EPSILON * Math.max(1, n)) throw new Error('Alınan tutar en çok iki ondalıklı olur');
  return n;
}

// Satıştan sonra: son satış saklanır, sepet ve müşteri boşalır.
function _posSatildi(r, odeme, alinan) {
  var odemeAd = { nakit: 'Nakit', kart: 'Kredi Kartı', veresiye: 'Veresiye' }[odeme];
  _POS.son = { id: r.id, no: r.no, toplam: r.toplam, odeme: odemeAd, alinan: odeme === 'nakit' ? alinan : 0 };
  _POS.sepet = []; _POS.cari = null; _POS.vurgu = null;
  return odemeAd;
}
