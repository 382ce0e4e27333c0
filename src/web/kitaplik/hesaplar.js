/* Polvarine — kasa ve banka hesaplarının listesi ve seçim kutusu: hesap,
 * para, çek, kasa ve panel sayfaları ile kabuk kullanır. */

/* ---------- Kasa ve banka hesapları ---------- */

// Etkin kasalar ve banka hesapları, tek listede: [{tur, id, ad, kod}, ...].
// Önbellek anahtarları hesap formunun sildiği 'kasa' ve 'banka'dır.
async function hesaplar() {
  var l = await Promise.all([liste('kasa', '/k/kasa', { aktif: 1 }), liste('banka', '/k/banka', { aktif: 1 })]);
  return l[0].map(function (h) { return Object.assign({ tur: 'kasa' }, h); })
    .concat(l[1].map(function (h) { return Object.assign({ tur: 'banka' }, h); }));
}

// Hesap seçim kutusunun seçenekleri (değer "kasa:3", "banka:1"; o.cek ile
// "cek" ve "senet"; o.bos ile başta boş bir seçenek).
function hesapSec(l, secili, o) {
  o = o || {};
  var sec = function (d, e) { return '<option value="' + esc(d) + '"' + (String(d) === String(secili) ? ' selected' : '') + '>' + esc(e) + '</option>'; };
  var h = o.bos ? sec('', o.bos) : '';
  var kasa = l.filter(function (x) { return x.tur === 'kasa'; }), banka = l.filter(function (x) { return x.tur === 'banka'; });
  if (kasa.length) h += '<optgroup label="Kasalar">' + kasa.map(function (x) { return sec('kasa:' + x.id, '💵 ' + x.ad); }).join('') + '</optgroup>';
  if (banka.length) h += '<optgroup label="Banka hesapları">' + banka.map(function (x) { return sec('banka:' + x.id, '🏦 ' + x.ad); }).join('') + '</optgroup>';
  if (o.cek) h += '<optgroup label="Çek ve senet">' + sec('cek', '🧷 Çek') + sec('senet', '🧷 Senet') + '</optgroup>';
  return h;
}

// "kasa:3" -> {hesap_tur: 'kasa', hesap_id: 3}; "cek" -> {hesap_tur: 'cek', hesap_id: null}.
function hesapCoz(v) {
  var m = /^(kasa|banka):(\d+)$/.exec(String(v || ''));
  if (m) return { hesap_tur: m[1], hesap_id: Number(m[2]) };
  return { hesap_tur: v ? String(v) : '', hesap_id: null };
}
