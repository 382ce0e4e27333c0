// Senaryoların paylaştığı adımlar: ilk kurulum ve giriş.
import zlib from 'node:zlib';
import { writeFileSync } from 'node:fs';
import { randomBytes } from 'node:crypto';
import { esit } from './wd.mjs';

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
