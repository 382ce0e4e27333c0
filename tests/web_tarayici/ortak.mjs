// Senaryoların paylaştığı adımlar: ilk kurulum ve giriş.
import zlib from 'node:zlib';
import { writeFileSync } from 'node:fs';
import { randomBytes } from 'node:crypto';
import { esit, dogru } from './wd.mjs';

export const KOTU_UNVAN = '<img src=x onerror="window.__xss=1">Yıldız & <b>Ortak</b> Ltd.';

// Boş bir kurulumda kurulum ekranını doldurur ve uygulamanın açılmasını bekler.
export async function kurulumYap(t, program, o = {}) {
  await t.git(program.adres);
  await t.kosul('return !document.querySelector("#giris").hidden && !!document.querySelector("#kurulumForm")', 'kurulum ekranı');
  esit(await t.js('return document.title'), 'Polvarine', 'ilk sayfa başlığı');
  await t.yaz('#f_unvan', o.unvan || 'Deneme Ticaret');
  await t.yaz('#f_ad', o.ad || 'Ayşe Yılmaz');
  await t.yaz('#f_kullanici_adi', o.kadi || 'ayse');
  await t.yaz('#f_sifre', o.sifre || 'gizli123');
  await t.yaz('#f_sifre2', o.sifre || 'gizli123');
  await t.tikla('#kKur');
  await t.kosul('return !document.querySelector("#uygulama").hidden', 'kurulumdan sonra uygulama');
}

// Giriş ekranında kullanıcı adı ve şifreyi yazıp giriş düğmesine basar.
export async function girisYap(t, kadi, sifre) {
  await t.kosul('return !!document.querySelector("#girisForm")', 'giriş formu');
  await t.yaz('#gKadi', kadi);
  await t.yaz('#gSifre', sifre);
  await t.tikla('#gGir');
}

export async function cikisYap(t) {
  await t.tikla('#kulBtn');
  await t.tikla('#cikisBtn');
  await t.kosul('return !!document.querySelector("#girisForm") && document.querySelector("#uygulama").hidden', 'çıkıştan sonra giriş ekranı');
}

// Sunucunun logo sınırından (700000 karakter) çok büyük, gürültülü bir PNG yazar.
export function buyukPng(yol, genislik = 1600, yukseklik = 1000) {
  const crc = (b) => { let c = ~0; for (const x of b) { c ^= x; for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1)); } return ~c >>> 0; };
  const parca = (tur, veri) => {
    const u = Buffer.alloc(4); u.writeUInt32BE(veri.length);
    const tv = Buffer.concat([Buffer.from(tur), veri]);
    const c = Buffer.alloc(4); c.writeUInt32BE(crc(tv));
    return Buffer.concat([u, tv, c]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(genislik, 0); ihdr.writeUInt32BE(yukseklik, 4); ihdr[8] = 8; ihdr[9] = 2;
  const ham = randomBytes((genislik * 3 + 1) * yukseklik);
  for (let y = 0; y < yukseklik; y++) ham[y * (genislik * 3 + 1)] = 0; // her satır süzgeçsiz
  const png = Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), parca('IHDR', ihdr), parca('IDAT', zlib.deflateSync(ham, { level: 1 })), parca('IEND', Buffer.alloc(0))]);
  writeFileSync(yol, png);
  return png.length;
}

// Görünüm alanını tam olarak g piksel genişliğe getirir (başsız pencerenin
// çerçeve farkını kapatır).
export async function genislikAyarla(t, g, y = 800) {
  await t.pencere(g, y);
  const ic = await t.js('return window.innerWidth');
  if (ic !== g) await t.pencere(g + (g - ic), y);
  await t.kosul(`return window.innerWidth === ${g}`, `görünüm genişliği ${g}`);
}

// secici altındaki metni kırpılan kutuların listesi (boşsa hepsi okunuyor):
// giriş kutusu ve hücre için içerik genişliği kutuya sığmalı; açılır listede
// seçili seçeneğin metni, iç boşluklar ve ok düğmesiyle birlikte sığmalı.
export function kirpilanlar(t, secici) {
  return t.js(`const olc = document.createElement('canvas').getContext('2d');
    const sonuc = [];
    for (const e of document.querySelectorAll(${JSON.stringify(secici)})) {
      const r = e.getBoundingClientRect();
      if (!r.width) continue;
      const ad = (e.dataset.k || e.className || e.tagName) + ' ' + (e.closest('tr') ? 'satır ' + e.closest('tr').dataset.i : '');
      if (e.tagName === 'SELECT') {
        const st = getComputedStyle(e);
        olc.font = st.font;
        const metin = e.options[e.selectedIndex] ? e.options[e.selectedIndex].text : '';
        const gerek = olc.measureText(metin).width + parseFloat(st.paddingLeft) + 18;
        if (gerek > e.clientWidth) sonuc.push(ad + ': "' + metin + '" ' + Math.ceil(gerek) + ' > ' + e.clientWidth);
      } else if (e.scrollWidth > e.clientWidth) {
        sonuc.push(ad + ': "' + (e.value !== undefined ? e.value : e.textContent) + '" ' + e.scrollWidth + ' > ' + e.clientWidth);
      }
    }
    return sonuc;`);
}

// Yer tutucu metni kutusuna sığıyor mu (kutunun iç genişliğiyle ölçülür)?
export function yerTutucuSigiyor(t, secici) {
  return t.js(`const e = document.querySelector(${JSON.stringify(secici)}); const st = getComputedStyle(e);
    const c = document.createElement('canvas').getContext('2d'); c.font = st.font;
    const ic = e.clientWidth - parseFloat(st.paddingLeft) - parseFloat(st.paddingRight) - (e.type === 'search' ? 18 : 0);
    return c.measureText(e.placeholder).width <= ic;`);
}

// Yeni açılan yazdırma penceresine geçer ve kimliğini verir.
export async function yazdirmaPenceresi(t, ana) {
  let yeni = null;
  for (let i = 0; i < 100 && !yeni; i++) {
    yeni = (await t.pencereler()).find((h) => h !== ana) || null;
    if (!yeni) await new Promise((r) => setTimeout(r, 50));
  }
  dogru(yeni, 'yazdırma penceresi açılmalı');
  await t.pencereyeGec(yeni);
  return yeni;
}
