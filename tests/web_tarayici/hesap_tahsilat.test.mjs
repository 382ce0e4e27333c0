// Hızlı tahsilat (F4): listeden Enter ile seçilen carinin ardından odak
// tutarda; boş form kaydedilmek istenince her eksik alan adlandırılır ve
// işaretlenir. Kasa ya da banka kartından tek tıkla o hesabın ekstresi,
// kartta seçili dönemle açılır ve dönemin hareketlerini listeler.
// Gerçek program ve başsız chromium ile.
import { senaryo, esit, dogru, TUS } from './wd.mjs';
import { kurulumYap } from './ortak.mjs';

const modalYok = 'return document.querySelectorAll("#modalKatman .modal-arka").length === 0';
const bildirimVar = (metin) => `return [...document.querySelectorAll(".bildirim")].some(b => b.textContent.includes(${JSON.stringify(metin)}))`;
const odakAlan = 'const a = document.activeElement; return a ? (a.dataset.alan || a.className) : ""';
const apiCagir = (t, yol, yontem, govde) => t.jsBekle(`const bitti = arguments[arguments.length - 1];
  fetch('/api' + ${JSON.stringify(yol)}, { method: ${JSON.stringify(yontem || 'GET')}, headers: { 'X-PV-Istek': '1', 'Content-Type': 'application/json' },
    body: ${govde === undefined ? 'undefined' : JSON.stringify(JSON.stringify(govde))} }).then(r => r.json()).then(bitti, e => bitti({ hata: String(e) }));`);

await senaryo('hizli_tahsilat', {}, async ({ program, t, adim }) => {
  adim('kurulum ve iki cari');
  await kurulumYap(t, program, { unvan: 'Ege Kırtasiye Ltd.', ad: 'Can Demir', kadi: 'can', sifre: 'gizli123' });
  for (const unvan of ['Yıldız Market A.Ş.', 'Yıldırım Büfe']) dogru((await apiCagir(t, '/k/cari', 'POST', { unvan, tur: 'musteri' })).id, 'cari ' + unvan);

  adim('F4, cari yazılır, listeden Enter: odak tutarda');
  await t.kosul('return !!document.querySelector("#panelKpi")', 'panel');
  await t.tus(TUS.F4);
  await t.kosul('return !!document.querySelector(".modal .fin-form")', 'tahsilat formu');
  await t.odakBekle(odakAlan, 'cs-ara', 'odak cari aramada');
  await t.klavye('yıldır');
  await t.kosul('return [...document.querySelectorAll(".ac-liste:not([hidden]) .ac-oge")].length === 1', 'tek öneri: Yıldırım Büfe');
  await t.tus(TUS.Enter);
  await t.kosul('return document.querySelector(".ff-cari .cs-ara").value === "Yıldırım Büfe"', 'cari seçildi');
  await t.odakBekle(odakAlan, 'tutar', 'seçimden sonra odak tutarda');
  dogru(await t.js('return document.querySelectorAll("#modalKatman .modal-arka").length === 1'), 'Enter formu kaydetmez');
  await t.klavye('250' + TUS.Enter);
  await t.kosul(modalYok, 'Enter tahsilatı kaydetti');
  await t.kosul(bildirimVar('Tahsilat kaydedildi: 250,00 ₺ — Yıldırım Büfe'), 'tahsilat bildirimi');

  adim('boş form: her eksik alan adlandırılır ve işaretlenir, odak ilkinde');
  await t.tus(TUS.F4);
  await t.kosul('return !!document.querySelector(".modal .fin-form") && document.querySelector(".ff-cari .cs-ara").value === ""', 'boş tahsilat formu');
  await t.tikla('#modalKatman .ff-kaydet');
  await t.kosul(bildirimVar('Cari ve Tutar alanları zorunludur'), 'iki eksik alan tek iletide');
  esit(await t.js('return [...document.querySelectorAll(".modal .alan.eksik")].map(a => a.querySelector("label").textContent.replace(/\\s*\\*$/, "")).join()'), 'Cari,Tutar', 'işaretli alanlar');
  await t.odakBekle(odakAlan, 'cs-ara', 'odak ilk eksik alanda');
  await t.js('const g = document.querySelector(".modal [data-alan=tarih]"); g.value = ""; g.dispatchEvent(new Event("change", { bubbles: true }));');
  await t.tikla('#modalKatman .ff-kaydet');
  await t.kosul(bildirimVar('Cari, Tarih ve Tutar alanları zorunludur'), 'üç eksik alan');
  await t.ekran('83-tahsilat-eksik-alanlar');
  await t.klavye('yıldız');
  await t.kosul('return [...document.querySelectorAll(".ac-liste:not([hidden]) .ac-oge")].length === 1', 'öneri');
  await t.tus(TUS.Enter);
  await t.odakBekle(odakAlan, 'tutar', 'odak tutarda');
  await t.klavye('100');
  esit(await t.js('return [...document.querySelectorAll(".modal .alan.eksik")].map(a => a.querySelector("label").textContent.replace(/\\s*\\*$/, "")).join()'), 'Tarih', 'doldurulanın işareti kalkar');
  await t.tus(TUS.Enter);
  await t.kosul(bildirimVar('Tarih alanı zorunludur'), 'kalan tek eksik alan');
  await t.tus(TUS.Escape);
  await t.kosul(modalYok, 'form kapandı');
  esit((await apiCagir(t, '/finans')).length, 1, 'eksik form kaydedilmedi');
});

await senaryo('hesap_ekstre', {}, async ({ program, t, adim }) => {
  adim('kurulum; kasaya iki dönemde giriş ve çıkış');
  await kurulumYap(t, program, { unvan: 'Ege Kırtasiye Ltd.', ad: 'Can Demir', kadi: 'can', sifre: 'gizli123' });
  const kasa = (await apiCagir(t, '/k/kasa'))[0];
  const hareketler = [['gelir', '2025-03-04', 1200, 'Mart kirası'], ['gider', '2025-03-20', 150.5, 'Kırtasiye'], ['gelir', '2025-04-02', 90, 'Nisan'],
    ['gelir', await t.js('return S.bugun || new Date().toISOString().slice(0, 10)'), 40, 'Bugün']];
  for (const [tur, tarih, tutar, aciklama] of hareketler) {
    const r = await apiCagir(t, '/finans', 'POST', { tur, tarih, tutar, aciklama, hesap_tur: 'kasa', hesap_id: kasa.id });
    dogru(r.id, 'hareket: ' + JSON.stringify(r));
  }

  adim('kasa kartında dönem Mart 2025, "Ekstre" o dönemin ekstresini açar');
  await t.git(program.adres + '#/hesap/kasa/' + kasa.id);
  await t.kosul('return !!document.querySelector(".ekstre-kart .ek-tablo tbody tr")', 'kartın ekstresi');
  await t.js(`const b = document.querySelector(".ekstre-kart .tf-bas"), s = document.querySelector(".ekstre-kart .tf-bit");
    b.value = "2025-03-01"; b.dispatchEvent(new Event("change")); s.value = "2025-03-31"; s.dispatchEvent(new Event("change"));`);
  await t.kosul('return document.querySelectorAll(".ekstre-kart .ek-tablo tbody tr:not(.devir)").length === 2', 'kartta Mart hareketleri');
  await t.ekran('84-kasa-karti');
  await t.tikla('.h-dugmeler .h-ekstre');
  await t.kosul('return location.hash.startsWith("#/rapor/hesap_ekstre?") && !!document.querySelector(".rapor-tablo tbody tr")', 'ekstre raporu açıldı');
  const q = await t.js('const u = new URLSearchParams(location.hash.split("?")[1]); return ["hesap_tur", "hesap_id", "bas", "bit"].map(k => u.get(k)).join()');
  esit(q, `kasa,${kasa.id},2025-03-01,2025-03-31`, 'adresteki hesap ve dönem');
  esit(await t.js('return document.querySelector(".rp-hesap").value'), 'kasa:' + kasa.id, 'raporda kasa seçili');
  esit(await t.js('return [document.querySelector(".rp-donem .tf-bas").value, document.querySelector(".rp-donem .tf-bit").value].join()'), '2025-03-01,2025-03-31', 'raporda dönem');
  await t.kosul('return document.querySelectorAll(".rapor-tablo tbody tr:not(.devir)").length === 2', 'raporda dönemin iki hareketi');
  const satirlar = await t.js('return [...document.querySelectorAll(".rapor-tablo tbody tr:not(.devir)")].map(r => r.textContent)');
  dogru(satirlar[0].includes('Mart kirası') && satirlar[0].includes('1.200,00') && satirlar[1].includes('Kırtasiye') && satirlar[1].includes('150,50'), 'satırlar: ' + satirlar);
  await t.ekran('84-kasa-ekstresi');
  adim('raporda dönem değişir: bütün hareketler');
  await t.js('const s = document.querySelector(".rp-donem .tf-on"); s.value = "tum"; s.dispatchEvent(new Event("change"));');
  await t.kosul(`return document.querySelectorAll(".rapor-tablo tbody tr:not(.devir)").length === ${hareketler.length}`, 'bütün dönem');
});
