// Hızlı satış ekranında kasiyerin akışı: fiş yazdırıldıktan, satış, silme ya
// da bir pencere kapandıktan sonra okuyucunun rakamları aramaya düşer ve
// okuyucunun Enter'ı hiçbir düğmeye basmaz; ürün kutucukları adı bütün
// gösterir (üç satıra kadar, uzunu üç nokta ve başlığında tam adıyla).
// Gerçek program ve başsız chromium ile; tuşlar odaktaki öğeye gönderilir.
import { senaryo, esit, dogru, TUS } from './wd.mjs';
import { kurulumYap, genislikAyarla, girisYap, cikisYap, yazdirmaPenceresi } from './ortak.mjs';
import { kontrolBasamagi } from './ean.mjs';

const F8 = '\uE038';
const modalYok = 'return document.querySelectorAll("#modalKatman .modal-arka").length === 0';
const aramadaOdak = 'return document.activeElement === document.querySelector(".pos-ara")';
const apiCagir = (t, yol, yontem, govde) => t.jsBekle(`const bitti = arguments[arguments.length - 1];
  fetch('/api' + ${JSON.stringify(yol)}, { method: ${JSON.stringify(yontem || 'GET')}, headers: { 'X-PV-Istek': '1', 'Content-Type': 'application/json' },
    body: ${govde === undefined ? 'undefined' : JSON.stringify(JSON.stringify(govde))} }).then(r => r.json()).then(bitti, e => bitti({ hata: String(e) }));`);
const sepettekiler = 'return [...document.querySelectorAll(".pos-satir")].map(s => s.querySelector(".ps-ad").firstChild.textContent + " × " + s.querySelector(".ps-m").value).join(" | ")';

async function sepetBekle(t, beklenen, aciklama) {
  await t.kosul(`return (() => { ${sepettekiler} })() === ${JSON.stringify(beklenen)}`, aciklama + ': ' + beklenen).catch(async (e) => {
    throw new Error(e.message + '\nsepet: ' + await t.js(sepettekiler) + '\nodak: ' + await t.js('const a = document.activeElement; return a ? a.tagName + "." + a.className + " " + a.textContent.slice(0, 40) : ""'));
  });
}

// Açılan yazdırma penceresini kapatıp ana pencereye döner.
async function fisKapat(t, ana) {
  await yazdirmaPenceresi(t, ana);
  await t.kosul('return document.body.classList.contains("fis")', 'fiş görünümü');
  await t.pencereKapat();
  await t.pencereyeGec(ana);
}

await senaryo('hizli_satis_odak', {}, async ({ program, t, adim }) => {
  adim('kurulum; iki barkodlu ürün ve bir kasiyer');
  await kurulumYap(t, program, { unvan: 'Köşe Bakkal', ad: 'Ali Kaya', kadi: 'ali', sifre: 'gizli123' });
  const cayBarkod = '869100000001' + kontrolBasamagi('869100000001');
  const suBarkod = '869100000002' + kontrolBasamagi('869100000002');
  for (const [ad, barkod, fiyat] of [['Çaykur Rize Çayı 1 kg', cayBarkod, 210], ['Erikli Su 5 lt', suBarkod, 35]]) {
    const s = await apiCagir(t, '/k/stok', 'POST', { ad, barkod, satis_fiyat: fiyat, kdv: 10 });
    dogru(s.id, 'stok: ' + JSON.stringify(s));
  }
  dogru((await apiCagir(t, '/k/cari', 'POST', { unvan: 'Yıldız Market A.Ş.', tur: 'musteri' })).id, 'müşteri');
  const k = await apiCagir(t, '/kullanicilar', 'POST', { ad: 'Elif Kasa', kullanici_adi: 'elif', sifre: 'elif1234', rol: 'kasiyer' });
  dogru(k.id, 'kasiyer: ' + JSON.stringify(k));
  await cikisYap(t);
  await girisYap(t, 'elif', 'elif1234');
  await t.kosul('return !document.querySelector("#uygulama").hidden', 'kasiyer girdi');
  const ana = (await t.pencereler())[0];

  adim('okut, F8 (fiş kendiliğinden), sonra "Fişi yazdır"');
  await t.tikla('#menu a[href="#/pos"]');
  await t.kosul(aramadaOdak + ' && document.querySelectorAll(".pos-urun").length === 2', 'satış ekranı, odak aramada');
  await t.klavye(cayBarkod + TUS.Enter);
  await sepetBekle(t, 'Çaykur Rize Çayı 1 kg × 1', 'birinci müşteri');
  await t.tus(F8);
  await fisKapat(t, ana);
  await t.kosul('return !!document.querySelector(".pos-son .pos-fis") && document.querySelectorAll(".pos-satir").length === 0', 'son satış ve fiş düğmesi');
  await t.tikla('.pos-son .pos-fis');
  await fisKapat(t, ana);
  await t.ekran('80-satis-fis-sonrasi');

  adim('sonraki müşterinin okutması: rakamlar aramaya, Enter fişi yeniden açmaz');
  await t.klavye(suBarkod + TUS.Enter);
  await sepetBekle(t, 'Erikli Su 5 lt × 1', 'fişten sonraki okutma sepete girer');
  esit((await t.pencereler()).length, 1, 'okuyucunun Enter\'ı fişi yeniden açmamalı');
  await t.odakBekle(aramadaOdak, true, 'okutmadan sonra odak aramada');

  adim('sepetin düğmeleri, ürün kutucuğu, onay penceresi ve ödeme düğmesinden sonra odak aramada');
  for (const [ne, tik, beklenen] of [
    ['artı', '.pos-satir .ps-arti', 'Erikli Su 5 lt × 2'],
    ['eksi', '.pos-satir .ps-eksi', 'Erikli Su 5 lt × 1'],
    ['ürün kutucuğu', '.pos-urun[title^="Çaykur"]', 'Erikli Su 5 lt × 1 | Çaykur Rize Çayı 1 kg × 1'],
    ['satırı çıkar', '.pos-satir:last-child .ps-sil', 'Erikli Su 5 lt × 1'],
  ]) {
    await t.tikla(tik);
    await sepetBekle(t, beklenen, ne);
    await t.odakBekle(aramadaOdak, true, ne + ' düğmesinden sonra odak aramada');
  }
  await t.tikla('.pos-bosalt');
  await t.kosul('return !!document.querySelector(".modal .onay-metin")', 'boşaltma onayı');
  await t.tikla('#modalKatman .modal-ayak .btn:first-child');
  await t.kosul(modalYok, 'onay kapandı');
  await t.odakBekle(aramadaOdak, true, 'vazgeçilen onaydan sonra odak aramada');
  await sepetBekle(t, 'Erikli Su 5 lt × 1', 'vazgeçince sepet yerinde');
  await t.tikla('#hizliTahsilat');
  await t.kosul('return !!document.querySelector(".modal .fin-form")', 'tahsilat penceresi');
  await t.tus(TUS.Escape);
  await t.kosul(modalYok, 'tahsilat penceresi kapandı');
  await t.odakBekle(aramadaOdak, true, 'kapanan tahsilat penceresinden sonra odak aramada');
  await t.yaz('.pos-cari .cs-ara', 'yıldız');
  await t.kosul('return [...document.querySelectorAll(".ac-liste:not([hidden]) .ac-oge")].length === 1', 'müşteri önerisi');
  await t.tus(TUS.Enter);
  await t.kosul('return document.querySelector(".pos-cari .cs-ara").value === "Yıldız Market A.Ş."', 'müşteri seçildi');
  await t.odakBekle(aramadaOdak, true, 'müşteri seçiminden sonra odak aramada');
  await t.tikla('.pos-nakit');
  await fisKapat(t, ana);
  await t.kosul('return document.querySelectorAll(".pos-satir").length === 0', 'nakit satış sepeti boşalttı');
  await t.odakBekle(aramadaOdak, true, 'ödeme düğmesinden sonra odak aramada');

  adim('odak bir düğmedeyken okuyucu: Enter düğmeye basmaz, ürün sepete girer');
  await t.klavye(cayBarkod + TUS.Enter);
  await sepetBekle(t, 'Çaykur Rize Çayı 1 kg × 1', 'okutma');
  for (const dugme of ['.pos-bosalt', '.pos-son .pos-fis', '.pos-nakit', '#hizliTahsilat']) {
    await t.js(`document.querySelector(${JSON.stringify(dugme)}).focus()`);
    await t.odakBekle(`return document.activeElement === document.querySelector(${JSON.stringify(dugme)})`, true, dugme + ' odakta');
    const once = await t.js(sepettekiler);
    await t.klavye(suBarkod + TUS.Enter);
    await t.kosul(`return (() => { ${sepettekiler} })() !== ${JSON.stringify(once)}`, dugme + ' odaktayken okutma sepete girer');
    dogru(await t.js(modalYok), dugme + ': Enter bir pencere açmamalı');
    esit((await t.pencereler()).length, 1, dugme + ': Enter yazdırma penceresi açmamalı');
    await t.odakBekle(aramadaOdak, true, dugme + ' sonrasında odak aramada');
  }
  await sepetBekle(t, 'Çaykur Rize Çayı 1 kg × 1 | Erikli Su 5 lt × 4', 'dört okutma');
  const satislar = await apiCagir(t, '/belge?tur=fatura&yon=satis');
  esit(satislar.length, 2, 'yalnızca iki satış yapıldı');
  await t.ekran('80-satis-okutma-sonrasi');
});

// Bir kutucuğun adı: satır sayısı, görünen satırlar, kesik olup olmadığı.
const KUTUCUKLAR = `return [...document.querySelectorAll('.pos-urun')].map(b => {
  const a = b.querySelector('.pu-ad'), st = getComputedStyle(a), sy = parseFloat(st.lineHeight);
  const kutu = b.getBoundingClientRect(), ad = a.getBoundingClientRect();
  return { ad: a.textContent, baslik: b.title, satir: Math.round(a.scrollHeight / sy), gorunen: a.clientHeight / sy,
    tam: a.scrollHeight <= a.clientHeight + 1, icinde: ad.bottom <= kutu.bottom + 0.5 && b.scrollHeight <= b.clientHeight + 1,
    uc: st.textOverflow === 'ellipsis' || st.webkitLineClamp === '3' };
});`;

await senaryo('hizli_satis_kutucuk', {}, async ({ program, t, adim }) => {
  adim('kurulum; adları benzer, uzun ve çok uzun ürünler');
  await kurulumYap(t, program, { unvan: 'Köşe Bakkal', ad: 'Ali Kaya', kadi: 'ali', sifre: 'gizli123' });
  const adlar = ['Çaykur Rize Çayı 1 kg', 'Çaykur Rize Çayı 500 g', 'Ülker Çikolatalı Gofret Fındıklı 36 g',
    'Torku Banada Kakaolu Fındık Kreması Cam Kavanoz Ekonomik Aile Boyu 700 g Kampanyalı Paket Üçlü Set', 'Su'];
  for (const ad of adlar) dogru((await apiCagir(t, '/k/stok', 'POST', { ad, satis_fiyat: 42.5, kdv: 10 })).id, 'stok ' + ad);
  await t.git(program.adres + '#/pos');
  await t.kosul(`return document.querySelectorAll(".pos-urun").length === ${adlar.length}`, 'kutucuklar');

  // önce her genişlikte ölçülür ve görüntü alınır, sonra denetlenir
  const olcumler = [];
  for (const koyu of [false, true]) {
    if (koyu !== (await t.js('return document.documentElement.getAttribute("data-tema") === "koyu"'))) await t.js('document.querySelector("#temaBtn").click()');
    for (const g of [1366, 1024, 768, 360]) {
      await genislikAyarla(t, g, 900);
      await t.ekran(`81-satis-kutucuklar-${g}${koyu ? '-koyu' : ''}`);
      olcumler.push([g, koyu, await t.js(KUTUCUKLAR)]);
    }
  }
  for (const [g, koyu, l] of olcumler) {
    adim(`${g} piksel${koyu ? ', koyu' : ''}: her ad bütün ya da üç satırdan sonra üç noktayla`);
    esit(l.length, adlar.length, 'kutucuk sayısı');
    for (const k of l) {
      const ad = `${g} px "${k.ad}" (${k.satir} satır, ${k.gorunen.toFixed(2)} satır görünür)`;
      dogru(k.icinde, ad + ': ad kutucuğun içinde kalmalı');
      dogru(Math.abs(k.gorunen - Math.round(k.gorunen)) < 0.05, ad + ': yarım satır görünmemeli');
      if (k.satir <= 3) dogru(k.tam, ad + ': üç satıra kadar ad bütün görünmeli');
      else dogru(Math.round(k.gorunen) === 3 && k.uc, ad + ': uzun ad üç satır ve üç noktayla bitmeli');
    }
    const uzun = l.find((k) => k.ad.startsWith('Torku'));
    dogru(uzun.satir > 3, `${g} px: en uzun ad üç satırı aşar (${uzun.satir})`);
    const [bir, yarim] = ['Çaykur Rize Çayı 1 kg', 'Çaykur Rize Çayı 500 g'].map((a) => l.find((k) => k.ad === a));
    dogru(bir.tam && yarim.tam, `${g} px: iki çay birbirinden ayrılır`);
    for (const k of l) esit(k.baslik, k.ad, `${g} px "${k.ad}": kutucuğun başlığı tam ad`);
  }
});
