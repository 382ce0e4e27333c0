// Kısayollar ve okuyucu, sahibin ve kasiyerin gözünden: gezilen raporlardan
// sonra Ctrl+P yalnızca ekrandaki raporu bir kez yazdırır; faturada cari
// seçilince odak satırların girildiği yere geçer ve okutma satır ekler (başlık
// alanına düşen okutma da); sayım penceresi sayılan miktarda açılır; satış
// ekranında "Alınan"a düşen okutma sepete gider, "Alınan" tutar sınırını ve
// iki ondalığı aşamaz, para üstü sepetin içinde kalır. Gerçek program ve
// başsız chromium ile; tuşlar odaktaki öğeye okuyucu hızında gönderilir.
import { senaryo, esit, dogru, TUS, bekle } from './wd.mjs';
import { kurulumYap, girisYap, cikisYap, genislikAyarla, yazdirmaPenceresi } from './ortak.mjs';
import { kontrolBasamagi } from './ean.mjs';

const CTRL = '\uE009', F8 = '\uE038';
const apiCagir = (t, yol, yontem, govde) => t.jsBekle(`const bitti = arguments[arguments.length - 1];
  fetch('/api' + ${JSON.stringify(yol)}, { method: ${JSON.stringify(yontem || 'GET')}, headers: { 'X-PV-Istek': '1', 'Content-Type': 'application/json' },
    body: ${govde === undefined ? 'undefined' : JSON.stringify(JSON.stringify(govde))} }).then(r => r.json()).then(bitti, e => bitti({ hata: String(e) }));`);
const sepettekiler = 'return [...document.querySelectorAll(".pos-satir")].map(s => s.querySelector(".ps-ad").firstChild.textContent + " × " + s.querySelector(".ps-m").value).join(" | ")';
const odakta = (secici) => `return document.activeElement === document.querySelector(${JSON.stringify(secici)})`;

async function ctrlP(t) {
  await t.istek('POST', t.oturumYolu + '/actions', { actions: [{ type: 'key', id: 'klavye', actions: [
    { type: 'keyDown', value: CTRL }, { type: 'keyDown', value: 'p' }, { type: 'keyUp', value: 'p' }, { type: 'keyUp', value: CTRL }] }] });
  await t.istek('DELETE', t.oturumYolu + '/actions');
}
// Ana pencere dışındaki bütün pencereleri kapatıp ana pencereye döner.
async function digerleriniKapat(t, ana) {
  for (const h of await t.pencereler()) if (h !== ana) { await t.pencereyeGec(h); await t.pencereKapat(); }
  await t.pencereyeGec(ana);
}
async function sepetBekle(t, beklenen, aciklama) {
  await t.kosul(`return (() => { ${sepettekiler} })() === ${JSON.stringify(beklenen)}`, aciklama + ': ' + beklenen).catch(async (e) => {
    throw new Error(e.message + '\nsepet: ' + await t.js(sepettekiler) + '\nalınan: ' + await t.js('return document.querySelector("#posAlinan").value'));
  });
}

await senaryo('kisayol_okutma', {}, async ({ program, t, adim }) => {
  adim('kurulum; bir müşteri, bir satış, barkodlu iki ürün ve bir kasiyer');
  await kurulumYap(t, program, { unvan: 'Kaya Şarküteri', ad: 'Mert Kaya', kadi: 'mert', sifre: 'gizli123' });
  const kahve = '869000000123' + kontrolBasamagi('869000000123');
  const peynir = '869000000456' + kontrolBasamagi('869000000456');
  const stoklar = {};
  for (const [ad, barkod, fiyat] of [['Filtre Kahve 250 g', kahve, 120], ['Ezine Peyniri 500 g', peynir, 245.5]]) {
    const s = await apiCagir(t, '/k/stok', 'POST', { ad, barkod, satis_fiyat: fiyat, kdv: 10 });
    dogru(s.id, 'stok: ' + JSON.stringify(s));
    stoklar[ad] = s.id;
  }
  const cari = await apiCagir(t, '/k/cari', 'POST', { unvan: 'Derya Kaya', tur: 'musteri' });
  dogru(cari.id, 'müşteri');
  dogru((await apiCagir(t, '/belge', 'POST', { tur: 'fatura', yon: 'satis', cari_id: cari.id, satirlar: [{ stok_id: stoklar['Filtre Kahve 250 g'], miktar: 2, fiyat: 120, kdv_oran: 10 }] })).id, 'satış');
  dogru((await apiCagir(t, '/kullanicilar', 'POST', { ad: 'Elif Kasa', kullanici_adi: 'elif', sifre: 'elif1234', rol: 'kasiyer' })).id, 'kasiyer');
  const ana = (await t.pencereler())[0];

  adim('KDV, Cari Bakiye, Kâr/Zarar gezilir; Ctrl+P yalnızca Kâr/Zarar\'ı bir kez yazdırır');
  for (const [ad, baslik] of [['kdv', 'KDV Raporu'], ['cari_bakiye', 'Cari Bakiye Listesi'], ['karzarar', 'Kâr / Zarar']]) {
    await t.git(program.adres + '#/rapor/' + ad);
    await t.kosul(`return document.querySelector("#baslik").textContent === ${JSON.stringify(baslik)} && !!document.querySelector("#rpYazdir") && !document.querySelector("#rpYazdir").disabled`, baslik + ' yüklendi');
  }
  await ctrlP(t);
  // her dinleyici yazdırma penceresini aynı tuş olayında açar: ilki açıldığında hepsi açıktır
  for (let i = 0; i < 100 && (await t.pencereler()).length < 2; i++) await bekle(50);
  const pencereler = (await t.pencereler()).length;
  await yazdirmaPenceresi(t, ana);
  await t.kosul('return document.readyState === "complete" && document.body && document.body.textContent.length > 0', 'yazdırma içeriği');
  const yazilan = await t.js('return (document.querySelector("h1, h2") || document.body).textContent');
  await t.pencereyeGec(ana);
  await digerleriniKapat(t, ana);
  esit(pencereler, 2, 'Ctrl+P bir yazdırma penceresi açmalı (ana pencereyle iki)');
  dogru(/K[âa]r \/ Zarar|KÂR \/ ZARAR/i.test(yazilan), 'yazdırılan Kâr/Zarar: ' + yazilan);

  adim('F2, "Kaya", Enter: odak hızlı eklemeye geçer, okutma satır ekler');
  await t.git(program.adres + '#/');
  await t.kosul('return document.querySelector("#baslik").textContent === "Panel"', 'panel');
  await t.tus(TUS.F2);
  await t.odakBekle(odakta('.b-cari .cs-ara'), true, 'yeni faturada odak caride');
  await t.klavye('Kaya');
  await t.kosul('return [...document.querySelectorAll(".ac-liste:not([hidden]) .ac-oge")].length === 1', 'cari önerisi');
  await t.tus(TUS.Enter);
  await t.kosul('return document.querySelector(".b-cari .cs-ara").value === "Derya Kaya"', 'cari seçildi');
  await t.odakBekle(odakta('.b-hizli'), true, 'cari seçilince odak hızlı eklemede');
  await t.klavye(kahve + TUS.Enter);
  const satirlar = 'return [...document.querySelectorAll(".b-satirlar tr")].filter(tr => tr.querySelector("[data-k=aciklama]").value).map(tr => tr.querySelector("[data-k=aciklama]").value + " × " + tr.querySelector("[data-k=miktar]").value).join(" | ")';
  await t.kosul(`return (() => { ${satirlar} })() === "Filtre Kahve 250 g × 1"`, 'okutma satır ekledi').catch(async (e) => { throw new Error(e.message + '\nsatırlar: ' + await t.js(satirlar) + '\ncari: ' + await t.js('return document.querySelector(".b-cari .cs-ara").value')); });
  esit(await t.js('return document.querySelector(".b-cari .cs-ara").value'), 'Derya Kaya', 'cari adı okutmayla bozulmaz');
  await t.ekran('90-fatura-cariden-sonra-okutma');

  adim('belge numarası alanına düşen okutma da satır ekler, alan eski metnine döner');
  await t.js('const g = document.querySelector("#bNo"); g.value = "A-1"; g.focus();');
  await bekle(300); // kasiyerin okutmadan önceki duraklaması
  await t.klavye(peynir + TUS.Enter);
  await t.kosul(`return (() => { ${satirlar} })() === "Filtre Kahve 250 g × 1 | Ezine Peyniri 500 g × 1"`, 'başlık alanından okutma').catch(async (e) => { throw new Error(e.message + '\nsatırlar: ' + await t.js(satirlar)); });
  esit(await t.js('return document.querySelector("#bNo").value'), 'A-1', 'belge no okutmadan önceki metninde');

  adim('sayım penceresi sayılan miktarda açılır');
  await t.git(program.adres + '#/stok/' + stoklar['Ezine Peyniri 500 g']);
  // kaydedilmemiş fatura çıkışta sorar
  await t.kosul('return !!document.querySelector(".modal .onay-metin") || !!document.querySelector(".s-dugmeler .s-sayim")', 'çıkış onayı ya da stok kartı');
  if (await t.js('return !!document.querySelector(".modal .onay-metin")')) await t.tikla('#modalKatman .modal-ayak .ana-btn, #modalKatman .modal-ayak .tehlike');
  await t.tikla('.s-dugmeler .s-sayim');
  await t.kosul('return !!document.querySelector(".modal [data-alan=miktar]")', 'sayım penceresi');
  await t.odakBekle(odakta('.modal [data-alan=miktar]'), true, 'sayım penceresinde odak sayılan miktarda');
  await t.tus(TUS.Escape);
  await t.kosul('return document.querySelectorAll("#modalKatman .modal-arka").length === 0', 'sayım kapandı');

  adim('kasiyer: "Alınan"a 500, sonra okutma: ürün sepete, "Alınan" 500 kalır');
  await cikisYap(t);
  await girisYap(t, 'elif', 'elif1234');
  await t.kosul('return !document.querySelector("#uygulama").hidden', 'kasiyer girdi');
  await t.git(program.adres + '#/pos');
  await t.kosul('return document.querySelectorAll(".pos-urun").length === 2', 'satış ekranı');
  await t.js('document.querySelector("#posAlinan").focus()');
  await t.odakBekle(odakta('#posAlinan'), true, 'odak alınanda');
  await t.klavye('500');
  await t.kosul('return document.querySelector(".pos-ustu").textContent === "Para üstü 500,00 ₺"', 'alınan 500');
  await bekle(300); // kasiyerin okutmadan önceki duraklaması
  await t.klavye(kahve + TUS.Enter);
  await sepetBekle(t, 'Filtre Kahve 250 g × 1', '"Alınan"dayken okutma sepete girer');
  esit(await t.js('return document.querySelector("#posAlinan").value'), '500,00', '"Alınan" okutmadan önceki tutarında (odak gidince biçimlenir)');
  await t.kosul('return document.querySelector(".pos-ustu").textContent === "Para üstü 380,00 ₺"', 'para üstü 380');

  adim('müşteri ve miktar kutusuna düşen okutma da sepete gider');
  await t.js('document.querySelector(".pos-cari .cs-ara").focus()');
  await t.klavye('Der');
  await bekle(300);
  await t.klavye(peynir + TUS.Enter);
  await sepetBekle(t, 'Filtre Kahve 250 g × 1 | Ezine Peyniri 500 g × 1', 'müşteri kutusundan okutma');
  esit(await t.js('return document.querySelector(".pos-cari .cs-ara").value'), 'Der', 'müşteri kutusu okutmadan önceki metninde');
  await t.js('const g = document.querySelector(".pos-cari .cs-ara"); g.value = ""; g.dispatchEvent(new Event("input", { bubbles: true })); document.querySelector(".pos-satir .ps-m").focus();');
  await bekle(300);
  await t.klavye(kahve + TUS.Enter);
  await sepetBekle(t, 'Filtre Kahve 250 g × 2 | Ezine Peyniri 500 g × 1', 'miktar kutusundan okutma');

  adim('"Alınan" sınırı: 16 hane ve üç ondalık satışı kaydettirmez');
  const belgeSayisi = async () => (await apiCagir(t, '/belge?tur=fatura&yon=satis')).length;
  const onceki = await belgeSayisi();
  for (const [yazilan, hata] of [['5008690000007040', 'çok büyük'], ['1000000000000,01', 'çok büyük']]) {
    await t.yaz('#posAlinan', yazilan);
    await t.kosul(`return document.querySelector(".pos-ustu").textContent.includes(${JSON.stringify(hata)})`, yazilan + ': kutunun yanında hata');
    await t.js('document.querySelectorAll("#bildirimler .bildirim").forEach(b => b.remove())');
    await t.tus(F8);
    await t.kosul(`return [...document.querySelectorAll("#bildirimler .bildirim")].some(b => b.textContent.includes(${JSON.stringify(hata)}))`, yazilan + ': F8 hata bildirir');
    esit(await belgeSayisi(), onceki, yazilan + ': satış kaydedilmedi');
  }
  await t.yaz('#posAlinan', '1000,456');
  await t.js('document.querySelector("#posAlinan").blur()');
  await t.kosul('return document.querySelector("#posAlinan").value === "1.000,46"', 'iki ondalığa yuvarlanır');

  adim('360 pikselde en büyük para üstü sepetin içinde');
  await genislikAyarla(t, 360, 800);
  await t.yaz('#posAlinan', '1.000.000.000.000,00');
  await t.kosul('return document.querySelector(".pos-ustu").textContent.startsWith("Para üstü 999.999.999.")', 'en büyük para üstü');
  await t.ekran('90-satis-alinan-360');
  const ustu = await t.js(`const u = document.querySelector('.pos-ustu'), s = document.querySelector('.pos-sepet').getBoundingClientRect(), r = u.getBoundingClientRect();
    return { ic: r.left >= s.left - 0.5 && r.right <= s.right + 0.5, tasmaz: u.scrollWidth <= u.clientWidth + 1, sayfa: document.documentElement.scrollWidth <= window.innerWidth };`);
  dogru(ustu.ic && ustu.tasmaz, '360 px: para üstü sepetin içinde ' + JSON.stringify(ustu));
  dogru(ustu.sayfa, '360 px: sayfa yana taşmaz');
  await genislikAyarla(t, 1366, 900);

  adim('geçerli tutarla F8: fişte "Alınan"');
  await t.yaz('#posAlinan', '1000');
  await t.kosul('return document.querySelector(".pos-ustu").textContent.startsWith("Para üstü")', 'para üstü');
  await t.tus(F8);
  await yazdirmaPenceresi(t, ana);
  await t.kosul('return document.body.classList.contains("fis") && document.body.textContent.includes("Alınan")', 'fiş');
  dogru(await t.js('return document.body.textContent.includes("1.000,00 ₺")'), 'fişte alınan 1.000,00 ₺');
  await t.pencereKapat();
  await t.pencereyeGec(ana);
  esit(await belgeSayisi(), onceki + 1, 'bir satış kaydedildi');

  adim('kasiyerin Gün Sonu raporundan sonra Ctrl+P bir kez');
  await t.git(program.adres + '#/rapor/kasiyer');
  await t.kosul('return !!document.querySelector("#rpYazdir") && !document.querySelector("#rpYazdir").disabled', 'gün sonu');
  await t.git(program.adres + '#/pos');
  await t.kosul('return document.querySelectorAll(".pos-urun").length === 2', 'satış ekranı');
  await t.git(program.adres + '#/rapor/kasiyer');
  await t.kosul('return !!document.querySelector("#rpYazdir") && !document.querySelector("#rpYazdir").disabled', 'gün sonu yeniden');
  await ctrlP(t);
  await yazdirmaPenceresi(t, ana);
  await t.pencereyeGec(ana);
  const n = (await t.pencereler()).length;
  await digerleriniKapat(t, ana);
  esit(n, 2, 'gün sonunda Ctrl+P bir pencere');
});
