// Ön yüz kaynaklarının düzeni (Node'da, tarayıcısız): sayfalar birbirinin
// işlevini çağırmaz, kitaplıklar sayfaları ve kabuğu çağırmaz, programın
// kendi adları için "typeof X === 'function'" yoklaması yoktur, kitaplıklar
// sayfa kaydetmez ve derlemenin sırasıyla sayfalardan önce gelir, bir
// sayfanın sunduğu her işlev sayfa tablosundadır ve eksik olan hata atar.
import { readFileSync, readdirSync } from 'node:fs';
import vm from 'node:vm';
import assert from 'node:assert/strict';

const kok = new URL('../../src/web/', import.meta.url);
const oku = (ad) => readFileSync(new URL(ad, kok), 'utf8');
const klasor = (ad) => readdirSync(new URL(ad + '/', kok)).filter((f) => f.endsWith('.js')).sort().map((f) => ad + '/' + f);

const KITAPLIK = ['core.js', 'yazdir.js', 'sayfalar.js', ...klasor('kitaplik')];
const SAYFA = klasor('sayfalar');
const KABUK = ['kilavuz.js', 'hatirlatma.js', 'sohbet.js', 'app.js'];
const HEPSI = [...KITAPLIK, ...SAYFA, ...KABUK];
const KAYNAK = Object.fromEntries(HEPSI.map((f) => [f, oku(f)]));

// Bir kaynağın dizgecikleri: açıklamalar, metinler ve düzenli ifadeler
// atılır; her ad yanında önceki ve sonraki anlamlı dizgecikle.
function dizgecikler(s) {
  const t = [];
  let i = 0;
  const onceki = () => (t.length ? t[t.length - 1].v : '');
  const ifadeBasi = () => { const p = onceki(); return p === '' || /^[(,=:[!&|?{};+\-*%<>~^]$/.test(p) || p === 'return' || p === 'typeof'; };
  while (i < s.length) {
    const c = s[i];
    if (c === '/' && s[i + 1] === '/') { while (i < s.length && s[i] !== '\n') i++; continue; }
    if (c === '/' && s[i + 1] === '*') { i = s.indexOf('*/', i + 2) + 2; continue; }
    if (c === "'" || c === '"' || c === '`') {
      let j = i + 1;
      while (j < s.length && s[j] !== c) j += s[j] === '\\' ? 2 : 1;
      t.push({ v: "'", m: s.slice(i + 1, j) });
      i = j + 1;
      continue;
    }
    if (c === '/' && ifadeBasi()) {
      let j = i + 1, sinif = false;
      while (j < s.length && (s[j] !== '/' || sinif)) { if (s[j] === '\\') j++; else if (s[j] === '[') sinif = true; else if (s[j] === ']') sinif = false; j++; }
      j++;
      while (/[a-z]/.test(s[j] || '')) j++;
      t.push({ v: '/re/' });
      i = j;
      continue;
    }
    const m = /^[A-Za-z_$][\w$]*/.exec(s.slice(i, i + 80));
    if (m) { t.push({ v: m[0], ad: true }); i += m[0].length; continue; }
    if (!/\s/.test(c)) t.push({ v: c });
    i++;
  }
  return t;
}

// Dosyanın en üst düzeyde tanımladığı adlar (function, var, let, const).
const tanimlar = (s) => new Set([...s.matchAll(/^(?:async\s+)?function\s+([A-Za-z_$][\w$]*)|^(?:var|let|const)\s+([A-Za-z_$][\w$]*)/gm)].map((m) => m[1] || m[2]));
const TANIM = Object.fromEntries(HEPSI.map((f) => [f, tanimlar(KAYNAK[f])]));
const tanimlayan = (ad) => HEPSI.filter((f) => TANIM[f].has(ad));

// Bir dosyanın kullandığı adlar: nesne üyesi (".ad") ve nesne anahtarı
// ("{ad:" ya da ", ad:") sayılmaz.
function kullanilanlar(f) {
  const t = dizgecikler(KAYNAK[f]), l = new Set();
  t.forEach((d, i) => {
    if (!d.ad) return;
    const p = i ? t[i - 1].v : '', n = t[i + 1] ? t[i + 1].v : '';
    if (p === '.' || (n === ':' && (p === '{' || p === ','))) return;
    l.add(d.v);
  });
  return l;
}

// Bir dosyanın başka dosya grubundan aldığı adlar: yalnızca o grupta
// tanımlı olup kendisinin tanımlamadığı adlar.
function yabanci(f, grup) {
  const l = [];
  for (const ad of kullanilanlar(f)) {
    if (TANIM[f].has(ad)) continue;
    const t = tanimlayan(ad);
    if (t.length && t.every((x) => grup.includes(x) && x !== f)) l.push(ad + ' (' + t.join(', ') + ')');
  }
  return l;
}

// Kendi dizgecikleyicisi doğru mu: metin ve açıklamadaki adlar sayılmaz,
// üye ve anahtar da; düz çağrı, üçlü koşulun kolu ve değer sayılır.
{
  const s = "function a() { var x = { b: 1 }; c(d ? e : f); g.h(); return /i'/.test(\"j\") + 'k' /* l */; } // m";
  TANIM['deneme.js'] = new Set(['a']);
  KAYNAK['deneme.js'] = s;
  assert.deepEqual([...kullanilanlar('deneme.js')].sort(), ['a', 'c', 'd', 'e', 'f', 'function', 'g', 'return', 'var', 'x']);
  delete TANIM['deneme.js'];
  delete KAYNAK['deneme.js'];
}

// Sayfa sayfayı çağırmaz; bir sayfanın başkasına açtığı sayfaHizmeti'ndendir.
for (const f of SAYFA) assert.deepEqual(yabanci(f, SAYFA), [], f + ': başka bir sayfanın adını kullanıyor');
// Kitaplık sayfayı da kabuğu da çağırmaz; kabuğa olay bırakır (kabugaBildir).
for (const f of KITAPLIK) {
  assert.deepEqual(yabanci(f, SAYFA), [], f + ': bir sayfanın adını kullanıyor');
  assert.deepEqual(yabanci(f, KABUK), [], f + ': kabuğun adını kullanıyor');
}

// Programın kendi adları için yumuşak yoklama yok: yeniden adlandırılan bir
// işlev sessizce eksik bir özellik olmaz. Tarayıcının özellikleri (ör.
// ResizeObserver) ve değiştirgeler programın en üst düzey adı değildir.
for (const f of HEPSI) {
  const t = dizgecikler(KAYNAK[f]);
  t.forEach((d, i) => {
    if (d.v !== 'typeof' || !t[i + 1] || !t[i + 1].ad) return;
    const ad = t[i + 1].v;
    if (tanimlayan(ad).length) assert.fail(`${f}: typeof ${ad} — programın kendi adı yoklanıyor`);
  });
}

// Kitaplıklar sayfa kaydetmez; her sayfa dosyası en az bir sayfa kaydeder.
const kaydeder = (f) => dizgecikler(KAYNAK[f]).some((d, i, t) => d.v === 'sayfaKaydet' && t[i + 1] && t[i + 1].v === '(' && (!i || t[i - 1].v !== 'function'));
for (const f of KITAPLIK) assert.equal(kaydeder(f), false, f + ': kitaplık sayfa kaydediyor');
for (const f of SAYFA) assert.equal(kaydeder(f), true, f + ': sayfa dosyası sayfa kaydetmiyor');

// Sunulan sayfalar.js: sayfalar.js, üretilen etiketler, kitaplıklar ve
// sayfalar, derlemenin sırasıyla (src/web/CMakeLists.txt).
const webDizini = process.env.PV_WEB_DIZINI;
assert.ok(webDizini, 'PV_WEB_DIZINI: derleme klasörünün web/ klasörü');
const cm = oku('CMakeLists.txt');
const liste = (ad) => new RegExp('set\\(' + ad + '\\s+([^)]*)\\)').exec(cm)[1].trim().split(/\s+/);
const kitaplikSira = liste('_kitapliklar'), sayfaSira = liste('_sayfalar');
assert.deepEqual([...kitaplikSira].sort(), klasor('kitaplik'));
assert.deepEqual([...sayfaSira].sort(), SAYFA);
const paket = readFileSync(webDizini + '/sayfalar.js', 'utf8');
const satirla = (s) => (s.endsWith('\n') ? s : s + '\n');
const etiketler = readFileSync(new URL('../uretilen/etiketler.js', 'file://' + webDizini + '/'), 'utf8');
assert.equal(paket, [KAYNAK['sayfalar.js'], etiketler, ...kitaplikSira.map((f) => KAYNAK[f]), ...sayfaSira.map((f) => KAYNAK[f])].map(satirla).join(''),
  'sunulan sayfalar.js kaynakların sırasıyla birleşimi değil');

// Paketi yükle: her sayfaHizmeti('sayfa', 'işlev') çağrısı tabloda bir işlev
// bulur; olmayan hizmet hata atar.
const olaysiz = { addEventListener() {} };
const ctx = vm.createContext({ Intl, setTimeout, clearTimeout, console, TextDecoder, document: olaysiz, window: olaysiz });
for (const ad of ['core.js', 'yazdir.js', 'sayfalar.js']) vm.runInContext(readFileSync(webDizini + '/' + ad, 'utf8'), ctx, { filename: ad });
const sayfaHizmeti = vm.runInContext('sayfaHizmeti', ctx);
let cagri = 0;
for (const f of HEPSI) {
  const t = dizgecikler(KAYNAK[f]);
  t.forEach((d, i) => {
    if (d.v !== 'sayfaHizmeti' || t[i + 1].v !== '(' || (i && t[i - 1].v === 'function')) return;
    assert.ok(t[i + 2].v === "'" && t[i + 3].v === ',' && t[i + 4].v === "'", f + ': sayfaHizmeti adları düz metin olmalı');
    const sayfa = t[i + 2].m, islev = t[i + 4].m;
    assert.equal(typeof sayfaHizmeti(sayfa, islev), 'function', `${f}: ${sayfa}.${islev}`);
    cagri++;
  });
}
assert.ok(cagri >= 5, 'sayfaHizmeti çağrıları bulunamadı');
for (const [sayfa, islev] of [['finans', 'yok'], ['yok', 'finansFormu'], ['finans', 'constructor'], ['constructor', 'x']])
  assert.throws(() => sayfaHizmeti(sayfa, islev), (e) => e instanceof vm.runInContext('Error', ctx) && e.message === 'Sayfa hizmeti yok: ' + sayfa + '.' + islev);
console.log('yapı: ' + SAYFA.length + ' sayfa, ' + KITAPLIK.length + ' kitaplık, ' + cagri + ' sayfa hizmeti çağrısı');
