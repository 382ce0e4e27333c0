// Yerleşim: 820 piksel ve altında yan çubuk çekmece olur; 821'de yerindedir.
// "hidden" her display kuralını yener. Gerçek program ve başsız chromium ile.
import { senaryo, esit, dogru, bekle } from './wd.mjs';
import { kurulumYap, genislikAyarla } from './ortak.mjs';
const yanSag = 'return Math.round(document.querySelector("#yan").getBoundingClientRect().right)';
const yanSol = 'return Math.round(document.querySelector("#yan").getBoundingClientRect().left)';

await senaryo('yerlesim', {}, async ({ program, t, adim }) => {
  adim('kurulum');
  await kurulumYap(t, program);

  adim('hidden, sınıfın display kuralını yener');
  esit(await t.js('return getComputedStyle(document.querySelector("#sbPanel")).display'), 'none', 'sohbet paneli gizli');
  esit(await t.js('return getComputedStyle(document.querySelector("#zilRozet")).display'), 'none', 'rozet gizli');

  adim('820 piksel: yan çubuk görünmez, menü düğmesi var');
  await genislikAyarla(t, 820);
  await bekle(300);
  dogru(await t.js(yanSag) <= 0, 'yan çubuk sola kaymış olmalı');
  dogru(await t.js('return getComputedStyle(document.querySelector("#menuAc")).display !== "none"'), 'menü düğmesi görünür');
  esit(await t.js('return getComputedStyle(document.querySelector("#kulAd")).display'), 'none', 'kullanıcı adı gizli');
  await t.ekran('20-dar-kapali');

  adim('menü düğmesi çekmeceyi açar, perde kapatır');
  await t.tikla('#menuAc');
  await t.kosul('return document.querySelector("#yan").classList.contains("acik")', 'acik sınıfı');
  await t.kosul(yanSol + ' === 0', 'çekmece içeri kaydı');
  await t.ekran('21-dar-cekmece');
  await t.js('document.querySelector(".yan-perde").click()');
  await t.kosul('return !document.querySelector("#yan").classList.contains("acik")', 'perde çekmeceyi kapattı');

  adim('dar ekranda ayarlar: çekmeceden seçilen sayfa çekmeceyi kapatır, form tek sütun');
  await t.tikla('#menuAc');
  await t.kosul(yanSol + ' === 0', 'çekmece açık');
  // Menü uzun: öğe menünün kendi kaydırma alanında ortalanır, alt bağlantıların altında kalmaz.
  await t.js('document.querySelector(\'#menu a[data-anahtar="ayarlar"]\').scrollIntoView({ block: "center" })');
  await t.tikla('#menu a[data-anahtar="ayarlar"]');
  await t.kosul('return location.hash === "#/ayarlar" && !document.querySelector("#yan").classList.contains("acik")', 'ayarlar açıldı, çekmece kapandı');
  await t.kosul('return document.querySelectorAll("#firmaTablo tbody tr").length === 1', 'firma listesi');
  await t.tikla('#firmaYeni');
  await t.kosul('return !!document.querySelector(".modal #f_yetkili")', 'firma formu');
  esit(await t.js('return getComputedStyle(document.querySelector(".modal .form")).gridTemplateColumns.split(" ").length'), 1, 'form tek sütun');
  await t.ekran('23-dar-firma-formu');
  await t.tikla('.modal .modal-kapat');

  adim('821 piksel: yan çubuk yerinde, menü düğmesi yok');
  await genislikAyarla(t, 821);
  await bekle(300);
  esit(await t.js(yanSol), 0, 'yan çubuk solda');
  esit(await t.js('return Math.round(document.querySelector("#yan").getBoundingClientRect().width)'), 236, 'yan çubuk 236 piksel');
  esit(await t.js('return getComputedStyle(document.querySelector("#menuAc")).display'), 'none', 'menü düğmesi gizli');
  await t.ekran('22-genis');
});
