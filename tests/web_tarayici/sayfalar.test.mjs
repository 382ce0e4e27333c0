// Sayfaların ve yazdırmanın tarayıcısız parçaları (Node'da): belge
// toplamları sunucunun kuralıyla, para yuvarlama, KDV kırılımı, yazıyla
// tutar, içe aktarmadaki sütun başlıklarının eşlenmesi ve kasanın alınan
// tutarı.
import { readFileSync } from 'node:fs';
import vm from 'node:vm';
import assert from 'node:assert/strict';

// Sunulan dosyalar, derlemenin kurduğu biçimiyle: sayfalar.js bütün sayfaları
// ve üretilen etiket tablolarını da taşır.
const webDizini = process.env.PV_WEB_DIZINI;
assert.ok(webDizini, 'PV_WEB_DIZINI: derleme klasörünün web/ klasörü');
const oku = (ad) => readFileSync(webDizini + '/' + ad, 'utf8');
const olaysiz = { addEventListener() {} };
const ctx = vm.createContext({ Intl, setTimeout, clearTimeout, console, TextDecoder, document: olaysiz, window: olaysiz });
for (const ad of ['core.js', 'yazdir.js', 'sayfalar.js']) vm.runInContext(oku(ad), ctx, { filename: ad });
const f = (ad) => vm.runInContext(ad, ctx);
const paraYuvarla = f('paraYuvarla'), belgeHesapla = f('belgeHesapla'), satirTemiz = f('_satirTemiz');
const kdvKirilim = f('kdvKirilim'), yaziyla = f('yaziyla'), sutunNorm = f('sutunNorm'), ICE_ALIAS = f('ICE_ALIAS');
const bakiyeMetin = f('bakiyeMetin'), turAd = f('turAd');
const duz = (x) => JSON.parse(JSON.stringify(x));

// Para yuvarlama: en kısa ondalık yazım, yarımlar sıfırdan uzağa.
for (const [girdi, hane, beklenen] of [
  [2.675, 2, 2.68], [-2.675, 2, -2.68], [1.005, 2, 1.01], [0.125, 2, 0.13], [10.7946, 2, 10.79], [5.997, 2, 6],
  [19.979999999999997, 2, 19.98], [0.009, 2, 0.01], [0.0049, 2, 0], [1e-7, 2, 0], [99.995, 2, 100], [1.5e21, 2, 1.5e21],
  [12.3456, 3, 12.346], [2.5, 0, 3], [-2.5, 0, -3], [109.989, 2, 109.99], [21.989, 2, 21.99], [0, 2, 0],
]) assert.equal(paraYuvarla(girdi, hane), beklenen, `paraYuvarla(${girdi}, ${hane})`);

// Belge toplamları: sunucunun örnekleri ve uç durumları, kuruşu kuruşuna.
const satir = (miktar, fiyat, iskonto_oran, kdv_oran) => ({ aciklama: 'x', miktar, fiyat, iskonto_oran, kdv_oran });
const toplam = (a, i, k, g, t, o) => ({ ara_toplam: a, iskonto_toplam: i, kdv_toplam: k, genel_toplam: g, tevkifat_tutar: t, odenecek: o });
for (const [ad, satirlar, kdvDahil, pay, payda, beklenen, tutarlar] of [
  ['KDV hariç, iskontolu', [satir(3, 19.99, 10, 20), satir(2.5, 7.35, 0, 10)], 0, 0, 10, toplam(78.35, 6, 12.63, 84.98, 0, 84.98), [[53.97, 10.79], [18.38, 1.84]]],
  ['KDV dahil', [satir(1, 100, 0, 20), satir(3, 9.99, 5, 10)], 1, 0, 10, toplam(110.58, 1.36, 19.26, 128.47, 0, 128.47), [[83.33, 16.67], [25.88, 2.59]]],
  ['tevkifat 5/10', [satir(10, 12.5, 0, 20), satir(4, 33.3, 15, 20)], 0, 5, 10, toplam(258.2, 19.98, 47.64, 285.86, 23.82, 262.04), [[125, 25], [113.22, 22.64]]],
  ['KDV dahil ve tevkifat', [satir(1, 100, 0, 20), satir(3, 9.99, 5, 10)], 1, 5, 10, toplam(110.58, 1.36, 19.26, 128.47, 9.63, 118.84), null],
  ['2.675 yukarı', [satir(1, 2.675, 0, 0)], 0, 0, 10, toplam(2.68, 0, 0, 2.68, 0, 2.68), [[2.68, 0]]],
  ['üç kez 0,10 KDV dahil', [satir(1, 0.1, 0, 20), satir(1, 0.1, 0, 20), satir(1, 0.1, 0, 20)], 1, 0, 10, toplam(0.25, 0, 0.06, 0.3, 0, 0.3), [[0.08, 0.02], [0.08, 0.02], [0.08, 0.02]]],
  ['iki kez 0,125', [satir(1, 0.125, 0, 0), satir(1, 0.125, 0, 0)], 0, 0, 10, toplam(0.25, 0, 0, 0.26, 0, 0.26), null],
  ['9/10 tevkifat bir kuruşta', [satir(1, 0.05, 0, 20)], 0, 9, 10, toplam(0.05, 0, 0.01, 0.06, 0.01, 0.05), null],
  ['yüzde yüz iskonto', [satir(2, 50, 100, 20)], 0, 0, 10, toplam(100, 100, 0, 0, 0, 0), [[0, 0]]],
  ['boş liste', [], 0, 0, 10, toplam(0, 0, 0, 0, 0, 0), []],
]) {
  const l = satirlar.map((s, i) => satirTemiz(s, i + 1));
  assert.deepEqual(duz(belgeHesapla(l, kdvDahil, pay, payda)), beklenen, ad);
  if (tutarlar) assert.deepEqual(l.map((s) => [s.tutar, s.kdv_tutar]), tutarlar, ad + ': satırlar');
}

// Satırlar sunucunun tuttuğu gibi: boş satır atlanır, boş sayılar varsayılanı
// alır, geçersiz değerler sunucunun iletisiyle reddedilir.
assert.equal(satirTemiz({ aciklama: '   ', miktar: 'abc' }, 1), null);
assert.deepEqual(duz(satirTemiz({ aciklama: ' Montaj ', miktar: '', fiyat: '1.234,50', iskonto_oran: '', kdv_oran: '' }, 1)),
  { stok_id: null, aciklama: 'Montaj', miktar: 1, birim: 'Adet', fiyat: 1234.5, iskonto_oran: 0, kdv_oran: 20 });
assert.equal(satirTemiz({ stok_id: 4, aciklama: '', birim: '  ' }, 1).birim, '');
for (const [s, ileti] of [
  [{ aciklama: 'a', miktar: '0' }, '2. satırda miktar sıfırdan büyük olmalı'],
  [{ aciklama: 'a', fiyat: '-1' }, '2. satırda fiyat negatif olamaz'],
  [{ aciklama: 'a', iskonto_oran: '101' }, '2. satırda iskonto/KDV oranı 0-100 arasında olmalı'],
  [{ aciklama: 'a', kdv_oran: '-1' }, '2. satırda iskonto/KDV oranı 0-100 arasında olmalı'],
  [{ aciklama: 'a', miktar: 'x1' }, 'Geçersiz sayı: x1'],
]) assert.throws(() => satirTemiz(s, 2), (e) => e.message === ileti, ileti);

// KDV kırılımı: oran başına matrah ve KDV, artan oranla.
assert.deepEqual(duz(kdvKirilim([{ kdv_oran: 20, tutar: 53.97, kdv_tutar: 10.79 }, { kdv_oran: 10, tutar: 18.38, kdv_tutar: 1.84 }, { kdv_oran: 20, tutar: 0.1, kdv_tutar: 0.02 }])),
  [{ oran: 10, matrah: 18.38, kdv: 1.84 }, { oran: 20, matrah: 54.07, kdv: 10.81 }]);

// Yazıyla tutar, bir tutar tablosu üzerinde.
for (const [tutar, metin] of [
  [0, 'Sıfır Türk Lirası'], [1, 'Bir Türk Lirası'], [10, 'On Türk Lirası'], [11, 'On Bir Türk Lirası'], [100, 'Yüz Türk Lirası'],
  [101, 'Yüz Bir Türk Lirası'], [999, 'Dokuz Yüz Doksan Dokuz Türk Lirası'], [1000, 'Bin Türk Lirası'], [1001, 'Bin Bir Türk Lirası'],
  [1200, 'Bin İki Yüz Türk Lirası'], [2000, 'İki Bin Türk Lirası'], [21000, 'Yirmi Bir Bin Türk Lirası'],
  [100000, 'Yüz Bin Türk Lirası'], [1000000, 'Bir Milyon Türk Lirası'], [1001000, 'Bir Milyon Bin Türk Lirası'],
  [12.5, 'On İki Türk Lirası Elli Kuruş'], [84.98, 'Seksen Dört Türk Lirası Doksan Sekiz Kuruş'],
  [2.675, 'İki Türk Lirası Altmış Sekiz Kuruş'], [262.04, 'İki Yüz Altmış İki Türk Lirası Dört Kuruş'],
  [1234567.89, 'Bir Milyon İki Yüz Otuz Dört Bin Beş Yüz Altmış Yedi Türk Lirası Seksen Dokuz Kuruş'],
  [-45.1, 'Eksi Kırk Beş Türk Lirası On Kuruş'],
]) assert.equal(yaziyla(tutar), metin, `yaziyla(${tutar})`);

// İçe aktarma: Türkçe ve yaygın sütun başlıkları kart alanlarına.
for (const [tur, baslik, alan] of [
  ['cari', 'Ünvan', 'unvan'], ['cari', 'Unvan', 'unvan'], ['cari', 'Firma Adı', 'unvan'], ['cari', 'ÜNVANI', 'unvan'],
  ['cari', 'Cari Kodu', 'kod'], ['cari', 'Vergi No', 'vergi_no'], ['cari', 'V.D.', 'vergi_dairesi'], ['cari', 'Vergi Dairesi', 'vergi_dairesi'],
  ['cari', 'E-Posta', 'eposta'], ['cari', 'Cep Telefonu', 'gsm'], ['cari', 'İlçe', 'ilce'], ['cari', 'Şehir', 'il'], ['cari', 'Telefon', 'tel'],
  ['stok', 'Stok Adı', 'ad'], ['stok', 'ÜRÜN ADI', 'ad'], ['stok', 'Barkod', 'barkod'], ['stok', 'KDV %', 'kdv'], ['stok', 'KDV Oranı', 'kdv'],
  ['stok', 'Satış Fiyatı', 'satis_fiyat'], ['stok', 'Alış Fiyatı', 'alis_fiyat'], ['stok', 'Satış Fiyatı 2', 'satis_fiyat2'],
  ['stok', 'Kritik Stok', 'min_stok'], ['stok', 'satis_fiyat', 'satis_fiyat'], ['stok', 'Stok Kodu', 'kod'], ['stok', 'Birim', 'birim'],
]) assert.equal(ICE_ALIAS[tur][sutunNorm(baslik)], alan, `${tur}: ${baslik}`);
assert.equal(ICE_ALIAS.stok[sutunNorm('Renk')], undefined);
assert.equal(sutunNorm('  Firma Adı '), 'firmaadi');

assert.equal(bakiyeMetin(84.98), '84,98 ₺ (B)');
assert.equal(bakiyeMetin(-5), '5,00 ₺ (A)');
assert.equal(bakiyeMetin(0.004), '0,00 ₺');
assert.equal(turAd('irsaliye', 'satis'), 'Sevk İrsaliyesi');
assert.equal(turAd('fatura', 'alis_iade'), 'Alış İade Faturası');

// Kasanın "Alınan" tutarı: boşsa sıfır; tutar sınırı, iki ondalık, eksi ve
// okunamayan metin satışı durdurur (kutunun yanında hata).
const alinanOku = f('_posAlinanOku');
for (const [girdi, beklenen] of [
  ['', 0], ['  ', 0], ['500', 500], ['1.000,46', 1000.46], ['₺ 12 500', 12500], ['1.000.000.000.000,00', 1e12], ['999999999999,99', 999999999999.99], ['0,1', 0.1],
  ['5008690000007040', /çok büyük/], ['1000000000000,01', /çok büyük/], ['1e13', /çok büyük/], ['inf', /çok büyük/],
  ['12,345', /iki ondalık/], ['1000000000,005', /iki ondalık/], ['0,001', /iki ondalık/], ['-5', /eksi/], ['Derya', /Geçersiz sayı/],
]) {
  if (beklenen instanceof RegExp) assert.throws(() => alinanOku(girdi), beklenen, `_posAlinanOku(${JSON.stringify(girdi)})`);
  else assert.equal(alinanOku(girdi), beklenen, `_posAlinanOku(${JSON.stringify(girdi)})`);
}

console.log('sayfalar: tamam');
