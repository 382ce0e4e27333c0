// Ortak kitaplığın biçim ve giriş yardımcıları (tarayıcısız, Node'da).
import { readFileSync } from 'node:fs';
import vm from 'node:vm';
import assert from 'node:assert/strict';

const kaynak = readFileSync(new URL('../../src/web/core.js', import.meta.url), 'utf8');
const ctx = vm.createContext({ Intl, setTimeout, clearTimeout, console, URL });
vm.runInContext(kaynak, ctx);
const f = (ad) => vm.runInContext(ad, ctx);
const sayi = f('sayi'), r2 = f('r2'), para = f('para'), tl = f('tl'), miktar = f('miktar'), tarihTR = f('tarihTR');
const trlow = f('trlow'), esc = f('esc'), yaziyla = f('yaziyla'), qs = f('qs'), csvCoz = f('csvCoz');
const eanGecerli = f('eanGecerli'), eanUret = f('eanUret'), gunEkle = f('gunEkle'), sayiYaz = f('sayiYaz');

// Güncelleme şeridinin indirme bağlantısı, tarayıcının okuduğu biçimiyle
// (Node'un URL'si tarayıcılarınkiyle aynı kuralları izler) izinli köklerde.
const guvenliBaglanti = f('guvenliBaglanti');
const KOKLER = ['https://www.polvarine.com', 'https://halvoren.com.tr', 'http://127.0.0.1'];
for (const [link, beklenen] of [
  ['https://www.polvarine.com/setup.exe', 'https://www.polvarine.com/setup.exe'],
  ['HTTPS://WWW.Polvarine.COM:8443/a b', 'https://www.polvarine.com:8443/a%20b'],
  ['https://kullanici@halvoren.com.tr/a', 'https://kullanici@halvoren.com.tr/a'],
  ['http://127.0.0.1:8765/indir', 'http://127.0.0.1:8765/indir'],
  // Ters bölü tarayıcıya göre "/": bağlantı kotu.example'a gider.
  ['https://kotu.example\\@www.polvarine.com/setup.exe', ''],
  // Sekme ve satır sonu düşer; makine yine izinli olandır (sunucu bunu zaten reddeder).
  ['https://kotu.example\t\n@www.polvarine.com/', 'https://kotu.example@www.polvarine.com/'],
  ['https://www.polvarine.com.kotu.example/', ''],
  ['http://www.polvarine.com/setup.exe', ''],
  ['https://127.0.0.1/', ''],
  ['javascript:alert(1)//https://www.polvarine.com/', ''],
  ['//www.polvarine.com/setup.exe', ''],
  ['setup.exe', ''],
  ['', ''],
]) assert.equal(guvenliBaglanti(link, KOKLER), beklenen, `guvenliBaglanti(${JSON.stringify(link)})`);
assert.equal(guvenliBaglanti('https://www.polvarine.com/', undefined), '', 'kök listesi yoksa bağlantı yok');

// Sunucudaki sayi ile aynı esnek okuma.
for (const [girdi, beklenen] of [
  ['1.234,50', 1234.5], ['12,5', 12.5], ['1234.5', 1234.5], ['₺ 12 500', 12500], ['  7 ', 7],
  ['-3,25', -3.25], ['1.000.000,01', 1000000.01], ['', 0], [null, 0], [true, 1], [false, 0], [42, 42],
]) assert.equal(sayi(girdi), beklenen, `sayi(${JSON.stringify(girdi)})`);
assert.equal(sayi('', 20), 20);
assert.throws(() => sayi('abc'), /^Error: Geçersiz sayı: abc$/);
assert.throws(() => sayi('%18'), /Geçersiz sayı: %18/);

// Yarımlar sıfırdan uzağa, en kısa ondalık yazımdan.
for (const [girdi, beklenen] of [[2.675, 2.68], [-2.675, -2.68], [1.005, 1.01], [0.125, 0.13], [1.234, 1.23], [0, 0], [-0.001, 0]])
  assert.equal(r2(girdi), beklenen, `r2(${girdi})`);

// Giriş kutusuna geri yazılan tutar: virgül hep bulunur, böylece aynı değere
// geri okunur; yalnız noktalı bir yazım ("1.500") bir buçuk okunur.
const tutarGirdi = f('_tutarGirdi');
for (const [deger, hane, yazim] of [[1.5, 2, '1,50'], [1234.5, 2, '1.234,50'], [1500, 2, '1.500,00'], [0, 2, '0,00'], [-0, 2, '0,00'],
  [0.125, 6, '0,125'], [1234567.891234, 6, '1.234.567,891234'], [-12.3, 6, '-12,30'], [1e21, 2, '1.000.000.000.000.000.000.000,00']]) {
  assert.equal(tutarGirdi(deger, hane), yazim, `_tutarGirdi(${deger}, ${hane})`);
  assert.equal(sayi(yazim), deger === 0 ? 0 : deger, `sayi(${yazim}) geri okur`);
}
assert.equal(tutarGirdi(sayi('1.500')), '1,50');
assert.equal(tutarGirdi(''), '');

assert.equal(para(1234.5), '1.234,50');
assert.equal(para(-0.001), '0,00');
assert.equal(tl(1234.567), '1.234,57 ₺');
assert.equal(miktar(2.5), '2,5');
assert.equal(miktar(2), '2');
assert.equal(miktar(1234.5678), '1.234,568');
assert.equal(tarihTR('2025-03-15'), '15.03.2025');
assert.equal(tarihTR('2025-03-15T10:00:00'), '15.03.2025');
assert.equal(tarihTR(null), '');
assert.equal(sayiYaz(1234.5), '1234,5');
assert.equal(sayiYaz(null), '');
assert.equal(gunEkle('2024-02-28', 1), '2024-02-29');
assert.equal(gunEkle('2025-01-01', -1), '2024-12-31');

// Türkçe küçük harf: I -> ı, İ -> i.
assert.equal(trlow('IĞDIR İSTANBUL Ilık'), 'ığdır istanbul ılık');
assert.equal(trlow(null), '');

assert.equal(esc('<a href="x">&\'</a>'), '&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;');
assert.equal(esc(null), '');
assert.equal(esc(0), '0');

assert.equal(yaziyla(1200), 'Bin İki Yüz Türk Lirası');
assert.equal(yaziyla(12.5), 'On İki Türk Lirası Elli Kuruş');
assert.equal(yaziyla(2001001), 'İki Milyon Bin Bir Türk Lirası');
assert.equal(yaziyla(0), 'Sıfır Türk Lirası');

assert.equal(qs({ a: 1, b: '', c: null, d: 'ş ğ' }), 'a=1&d=%C5%9F%20%C4%9F');
assert.deepEqual(JSON.parse(JSON.stringify(csvCoz('Ünvan;Tel\n"A; B";"0 ""532"""\r\nC;\n'))), [['Ünvan', 'Tel'], ['A; B', '0 "532"'], ['C', '']]);
assert.deepEqual(JSON.parse(JSON.stringify(csvCoz('\ufeffa,b\n1,2'))), [['a', 'b'], ['1', '2']]);

assert.equal(eanGecerli('4006381333931'), true);
assert.equal(eanGecerli('4006381333932'), false);
assert.equal(eanGecerli('96385074'), true);
for (let i = 0; i < 20; i++) assert.equal(eanGecerli(eanUret()), true);

// Barkodun çizgileri, kodlamadan bağımsız bir çözücüyle okunur: çizilen kod
// verilen koddur; geçersiz kodda çizim yok.
const { kontrolBasamagi, eanCoz, modullar } = await import('./ean.mjs');
const barkodSvg = f('barkodSvg'), eanKontrol = f('eanKontrol');
const cizgiler = (svg) => [...svg.matchAll(/<rect x="(\d+)" y="0" width="(\d+)"/g)].map((m) => [Number(m[1]), Number(m[2])]);
for (const [kod, modul] of [['4006381333931', 2], ['8690000000012', 3], ['0123456789012', 1], ['2000000000008', 2], ['96385074', 2], ['00000000', 1]]) {
  const svg = barkodSvg(kod, { modul });
  assert.ok(svg.startsWith('<svg'), 'çizim var: ' + kod);
  assert.equal(eanCoz(modullar(cizgiler(svg), kod.length === 8 ? 67 : 95)), kod, 'çizgilerden okunan kod ' + kod);
  assert.equal(cizgiler(svg).every(([x, w]) => x % modul === 0 && w === modul), true, 'her çizgi bir modül genişliğinde: ' + kod);
}
for (const kod of ['4006381333932', '400638133393', '12345', 'abcdefghijklm', '', null, '96385075']) assert.equal(barkodSvg(kod), '', 'geçersiz koda çizim yok: ' + kod);
// Kontrol basamağı, standardın ağırlıklarıyla bağımsız hesaplananla aynı.
for (const govde of ['400638133393', '869000000001', '000000000000', '999999999999', '9638507', '590123412345'])
  assert.equal(eanKontrol(govde), kontrolBasamagi(govde), 'eanKontrol ' + govde);
assert.equal(eanGecerli('4006381333931 '), true, 'kenardaki boşluk kırpılır');
for (const kod of ['400638133393', '40063813339310', '4006381333a31', '']) assert.equal(eanGecerli(kod), false, 'geçersiz uzunluk ya da rakam dışı: ' + kod);
for (let i = 0; i < 20; i++) {
  const k = eanUret('2');
  assert.match(k, /^2\d{12}$/);
  assert.equal(Number(k[12]), kontrolBasamagi(k.slice(0, 12)), 'üretilen kodun kontrol basamağı');
}
assert.match(eanUret('869123'), /^869123\d{7}$/, 'önek korunur');

console.log('core: tamam');
