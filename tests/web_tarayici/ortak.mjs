// Senaryoların paylaştığı adımlar: ilk kurulum ve giriş.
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
