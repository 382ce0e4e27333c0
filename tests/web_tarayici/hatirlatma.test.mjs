// Zil paneli: hatırlatma ekleme, erteleme, tamamlama ve silme; rozetin
// sayısı; otomatik (kritik stok) hatırlatmanın gizlenmesi; günlük
// bildirim; notlar ve sabitleme. Gerçek program, gerçek veritabanı ve
// başsız chromium ile, yalnızca arayüzden.
import { senaryo, esit, dogru, TUS } from './wd.mjs';
import { kurulumYap, KOTU_UNVAN } from './ortak.mjs';

const iki = (n) => String(n).padStart(2, '0');
function gun(fark) {
  const d = new Date();
  d.setDate(d.getDate() + fark);
  return `${d.getFullYear()}-${iki(d.getMonth() + 1)}-${iki(d.getDate())}`;
}
const tr = (iso) => iso.split('-').reverse().join('.');

const modalYok = 'return document.querySelectorAll("#modalKatman .modal-arka").length === 0';
// Rozetin durumu ("gizli" ya da yazısı) ve paneldeki öğe başlıkları, grup
// grup: sayfada değerlendirilen ifadeler.
const R = '(() => { const r = document.querySelector("#zilRozet"); return r.hidden ? "gizli" : r.textContent; })()';
const G = '(() => { const o = {}; document.querySelectorAll("#zilPanel .zg").forEach(g => { o[g.dataset.grup] = [...g.querySelectorAll(".zh .zh-baslik")].map(e => e.textContent); }); return o; })()';
const bildirimVar = (metin) => `return [...document.querySelectorAll(".bildirim .bildirim-metin")].some(b => b.textContent.includes(${JSON.stringify(metin)}))`;

// Başlığı verilen paneldeki öğenin bir düğmesine basar.
async function ogeDugme(t, baslik, is) {
  await t.kosul(`return [...document.querySelectorAll("#zilPanel .zh")].some(z => z.querySelector(".zh-baslik").textContent === ${JSON.stringify(baslik)})`, 'panelde öğe: ' + baslik);
  await t.js(`document.querySelectorAll("[data-test-hedef]").forEach(e => e.removeAttribute("data-test-hedef"));
    const z=[...document.querySelectorAll("#zilPanel .zh")].find(z => z.querySelector(".zh-baslik").textContent === ${JSON.stringify(baslik)});
    z.querySelector(${JSON.stringify(`[data-is="${is}"]`)}).setAttribute("data-test-hedef", "1");`);
  await t.tikla('[data-test-hedef]');
}

// Tarih alanına klavyeden yazar; bölümlerin sırası tarayıcının diline göredir.
async function tarihYaz(t, secici, iso) {
  const [y, a, g] = iso.split('-');
  const parca = { year: y, month: a, day: g };
  const sira = await t.js("return new Intl.DateTimeFormat(navigator.language, { year: 'numeric', month: '2-digit', day: '2-digit' }).formatToParts(new Date()).filter(p => p.type !== 'literal').map(p => p.type)");
  const id = await t.bul(secici);
  await t.istek('POST', `${t.oturumYolu}/element/${id}/clear`, {});
  await t.istek('POST', `${t.oturumYolu}/element/${id}/value`, { text: sira.map((k) => parca[k]).join('') });
  await t.kosul(`return document.querySelector(${JSON.stringify(secici)}).value === ${JSON.stringify(iso)}`, 'tarih alanı ' + iso);
}

// Bildirimleri kapatma düğmeleriyle kapatır (panelin altını örtebilirler).
async function bildirimleriKapat(t) {
  await t.js('document.querySelectorAll("#bildirimler .bildirim-kapat").forEach(b => b.click())');
  await t.kosul('return document.querySelectorAll("#bildirimler .bildirim").length === 0', 'bildirimler kapandı');
}

// Panelden yeni hatırlatma formunu doldurup Enter ile kaydeder.
async function hatirlatmaEkle(t, o) {
  await bildirimleriKapat(t);
  await t.tikla('#zilPanel .zp-alt [data-is="yeni"]');
  await t.kosul('return !!document.querySelector(".modal #f_baslik")', 'hatırlatma formu');
  await t.kosul('return document.activeElement && document.activeElement.id === "f_baslik"', 'odak ilk alanda');
  esit(await t.js('return document.querySelector(".modal #f_tarih").value'), gun(0), 'tarih bugünle gelir');
  await t.yaz('.modal #f_baslik', o.baslik);
  if (o.tarih) await tarihYaz(t, '.modal #f_tarih', o.tarih);
  if (o.saat) await t.yaz('.modal #f_saat', o.saat);
  if (o.tekrar) await t.js(`const s=document.querySelector(".modal #f_tekrar"); s.value=${JSON.stringify(o.tekrar)}; s.dispatchEvent(new Event("change"))`);
  if (o.tutar) await t.yaz('.modal #f_tutar', o.tutar);
  if (o.herkes) await t.tikla('.modal #f_herkes');
  if (o.cari) {
    await t.yaz('.modal .cs-ara', o.cari);
    await t.tiklaBul(`[...document.querySelectorAll('.ac-liste:not([hidden]) .ac-oge')].find(e => e.textContent.includes(${JSON.stringify(o.cari)}))`, 'cari önerisi');
    await t.kosul(`return document.querySelector('.modal .cs-bilgi').textContent.includes('C001')`, 'cari seçildi');
  }
  await t.js('document.querySelector(".modal #f_baslik").focus()');
  await t.tus(TUS.Enter);
  await t.kosul(modalYok, 'form kapandı');
  await t.kosul(bildirimVar(`"${o.baslik}" kaydedildi`), 'kaydedildi bildirimi');
}

await senaryo('hatirlatma', { genislik: 1366, yukseklik: 768 }, async ({ program, t, adim }) => {
  adim('kurulum; kurulum için bir cari ve eşiğin altında bir stok kartı');
  await kurulumYap(t, program);
  program.sql("INSERT INTO cari(firma_id, kod, unvan, tel) VALUES(1, 'C001', 'Öztürk Kırtasiye', '0212 555 10 20');" +
    "INSERT INTO stok(firma_id, kod, ad, min_stok, birim) VALUES(1, 'S001', 'Kağıt havlu', 5, 'Koli');");

  adim('zil paneli açılır; stok kartı otomatik hatırlatma olarak gelir, rozet saymaz');
  await t.tikla('#zilBtn');
  await t.kosul('return !document.querySelector("#zilPanel").hidden && document.querySelector("#zilBtn").classList.contains("acik")', 'panel açık');
  await t.kosul(`const g = ${G}; return g.stok && g.stok[0] === "Kritik stok: Kağıt havlu"`, 'kritik stok öğesi');
  esit(await t.js(`return ${R}`), 'gizli', 'yalnızca stok varken rozet gizli');
  esit(await t.js('return document.querySelector("#zilPanel .zg.stk .zh small").textContent'), 'Eldeki 0 / kritik 5 Koli', 'stok alt satırı');
  await t.ekran('30-zil-stok');

  adim('otomatik öğe 3 gün gizlenir');
  await ogeDugme(t, 'Kritik stok: Kağıt havlu', 'ertele');
  await t.kosul('return !!document.querySelector("#zilPanel .zh-ertele [data-gun=\\"3\\"]")', 'erteleme satırı');
  await t.tikla('#zilPanel .zh-ertele [data-gun="3"]');
  await t.kosul(bildirimVar(`"Kritik stok: Kağıt havlu" ${tr(gun(3))} tarihine kadar gizlendi`), 'gizlendi bildirimi');
  await t.kosul('return !!document.querySelector("#zilPanel .bos") && document.querySelector("#zilPanel .bos").textContent.includes("Bekleyen hatırlatma yok")', 'boş durum');
  await t.ekran('30-zil-bos');

  adim('bugüne saatli, tutarlı, carili hatırlatma: rozet 1');
  await hatirlatmaEkle(t, { baslik: 'Kira ödemesi', saat: '9:30', tutar: '1.250,50', cari: 'Öztürk' });
  await t.kosul(`return ${R} === "1"`, 'rozet 1');
  dogru(!(await t.js('return document.querySelector("#zilPanel").hidden')), 'öneri listesine tıklama / kayıt paneli kapatmaz');
  await t.kosul(`const g = ${G}; return JSON.stringify(g.bugun) === '["Kira ödemesi"]'`, 'bugün grubunda');
  const kira = await t.js(`const z=[...document.querySelectorAll("#zilPanel .zh")].find(z => z.querySelector(".zh-baslik").textContent === "Kira ödemesi");
    return [z.querySelector(".zh-zaman").textContent, z.querySelector(".zh-tutar").textContent, z.querySelector("small").textContent];`);
  esit(JSON.stringify(kira), JSON.stringify(['Bugün 09:30', '1.250,50 ₺', 'Öztürk Kırtasiye']), 'saat, tutar ve cari');

  adim('HTML içeren başlıklı, haftalık, paylaşılan hatırlatma');
  await hatirlatmaEkle(t, { baslik: KOTU_UNVAN, tekrar: 'hafta', herkes: true });
  await t.kosul(`return ${R} === "2"`, 'rozet 2');
  esit(await t.js('return window.__xss'), null, 'başlıktaki HTML çalışmaz');
  await t.kosul(`const g = ${G}; return g.bugun && g.bugun.includes(${JSON.stringify(KOTU_UNVAN)})`, 'başlık metin olarak');
  esit(await t.js(`const z=[...document.querySelectorAll("#zilPanel .zh")].find(z => z.querySelector(".zh-baslik").textContent === ${JSON.stringify(KOTU_UNVAN)}); return z.querySelector("small").textContent + "|" + !!z.querySelector(".zh-paylas")`), 'Her hafta|true', 'tekrar etiketi ve ortak rozeti');

  adim('üç gün önceye hatırlatma: gecikmiş grubu');
  await hatirlatmaEkle(t, { baslik: 'Bankaya uğra', tarih: gun(-3) });
  await t.kosul(`return ${R} === "3"`, 'rozet 3');
  await t.kosul(`const g = ${G}; return JSON.stringify(g.gecikmis) === '["Bankaya uğra"]'`, 'gecikmiş grubunda');
  esit(await t.js('return document.querySelector("#zilPanel .zg.gec .zh-zaman").textContent'), '3 gün gecikti', 'gecikme metni');
  await t.ekran('31-zil-gruplar');
  await t.tikla('#temaBtn');
  if (await t.js('return document.documentElement.getAttribute("data-tema")') !== 'koyu') await t.tikla('#temaBtn');
  await t.tikla('#zilBtn'); // tema düğmesi paneli kapattı; yeniden aç
  await t.kosul('return document.querySelectorAll("#zilPanel .zh").length === 3', 'panel yeniden açık');
  await t.ekran('31-zil-gruplar-koyu');

  adim('bugünkü hatırlatma bir hafta ertelenir: yaklaşana geçer, rozet düşer');
  await ogeDugme(t, 'Kira ödemesi', 'ertele');
  await t.tikla('#zilPanel .zh-ertele [data-gun="7"]');
  await t.kosul(bildirimVar(`"Kira ödemesi" ${tr(gun(7))} tarihine ertelendi`), 'ertelendi bildirimi');
  await t.kosul(`return ${R} === "2"`, 'rozet 2');
  await t.kosul(`const g = ${G}; return JSON.stringify(g.yaklasan) === '["Kira ödemesi"]'`, 'yaklaşan grubunda');
  esit(await t.js('return document.querySelector("#zilPanel .zg.yak .zh-zaman").textContent'), '7 gün sonra', 'yaklaşan metni');

  adim('haftalık hatırlatma tamamlanınca sonraki haftaya geçer');
  await ogeDugme(t, KOTU_UNVAN, 'tamam');
  await t.kosul(bildirimVar(`tamamlandı. Sonraki tarih: ${tr(gun(7))}`), 'sonraki tarih bildirimi');
  await t.kosul(`return ${R} === "1"`, 'rozet 1');
  await t.kosul(`const g = ${G}; return g.yaklasan && g.yaklasan.length === 2 && !g.bugun`, 'iki yaklaşan');

  adim('tekrarsız gecikmiş hatırlatma tamamlanınca kalkar, rozet gizlenir');
  await ogeDugme(t, 'Bankaya uğra', 'tamam');
  await t.kosul(bildirimVar('"Bankaya uğra" tamamlandı'), 'tamamlandı bildirimi');
  await t.kosul(`return ${R} === "gizli"`, 'rozet gizli');
  await t.kosul(`const g = ${G}; return !g.gecikmis && g.yaklasan.length === 2`, 'gecikmiş grubu yok');

  adim('düzenleme: formda kayıtlı değerler gelir, başlık değişir');
  await ogeDugme(t, 'Kira ödemesi', 'duzenle');
  await t.kosul('return !!document.querySelector(".modal #f_baslik")', 'düzenleme formu');
  const form = await t.js('const m=document.querySelector(".modal"); return [m.querySelector("h3").textContent, m.querySelector("#f_tarih").value, m.querySelector("#f_saat").value, m.querySelector("#f_tutar").value, m.querySelector(".cs-ara").value]');
  esit(JSON.stringify(form), JSON.stringify(['Hatırlatmayı düzenle', gun(7), '09:30', '1.250,50', 'Öztürk Kırtasiye']), 'formdaki değerler');
  await t.yaz('.modal #f_baslik', 'Kira ödemesi (Ocak)');
  await t.tus(TUS.Enter);
  await t.kosul(modalYok, 'form kapandı');
  await t.kosul(`const g = ${G}; return g.yaklasan.includes("Kira ödemesi (Ocak)")`, 'yeni başlık panelde');

  adim('tüm hatırlatmalar: liste ve onaylı silme');
  await bildirimleriKapat(t);
  await t.tikla('#zilPanel .zp-alt [data-is="tum"]');
  await t.kosul('return document.querySelectorAll(".modal .tum-hatirlatma tbody tr").length === 2', 'iki açık hatırlatma');
  await t.ekran('32-tum-hatirlatmalar');
  await t.js('[...document.querySelectorAll(".modal .tum-hatirlatma tbody tr")].find(r => r.textContent.includes("Kira ödemesi")).querySelector("[data-is=sil]").setAttribute("id", "silHedef")');
  await t.tikla('#silHedef');
  await t.kosul('return [...document.querySelectorAll(".modal .onay-metin")].some(p => p.textContent === \'"Kira ödemesi (Ocak)" hatırlatması silinsin mi?\')', 'silme onayı kaydı adlandırır');
  await t.tikla('.modal-arka:last-child .modal-ayak .tehlike');
  await t.kosul(bildirimVar('"Kira ödemesi (Ocak)" silindi'), 'silindi bildirimi');
  await t.kosul('return document.querySelectorAll(".modal .tum-hatirlatma tbody tr").length === 1', 'liste yenilendi');
  await t.tus(TUS.Escape);
  await t.kosul(modalYok, 'liste kapandı');
  await t.kosul(`const g = ${G}; return JSON.stringify(g.yaklasan) === ${JSON.stringify(JSON.stringify([KOTU_UNVAN]))}`, 'panelden de kalktı');

  adim('notlar: ekleme, sabitleme, düzenleme, silme');
  await t.tikla('#zilPanel [data-sekme="not"]');
  await t.kosul('return !!document.querySelector("#zilPanel .zn-liste .bos")', 'boş not listesi');
  await t.odakBekle('return document.activeElement === document.querySelector("#zilPanel .zn-yaz textarea")', true, 'odak not kutusunda');
  await t.yaz('#zilPanel .zn-yaz textarea', 'Tedarikçiyi ara');
  await t.tus(TUS.Enter);
  await t.kosul(bildirimVar('Not eklendi'), 'not eklendi');
  await t.kosul('return document.querySelectorAll("#zilPanel .zn").length === 1', 'bir not');
  await t.yaz('#zilPanel .zn-yaz textarea', 'Kasa defterini kontrol et');
  await t.tikla('#zilPanel [data-not-is="ekle"]');
  await t.kosul('return document.querySelectorAll("#zilPanel .zn").length === 2', 'iki not');
  const notlar = 'return [...document.querySelectorAll("#zilPanel .zn")].map(n => (n.classList.contains("sabit") ? "📌" : "") + n.querySelector(".zn-yazi").textContent).join("|")';
  const sonraki = await t.js('return [...document.querySelectorAll("#zilPanel .zn .zn-yazi")].map(e => e.textContent)[1]');
  await t.js(`[...document.querySelectorAll("#zilPanel .zn")].find(n => n.querySelector(".zn-yazi").textContent === ${JSON.stringify(sonraki)}).querySelector("[data-not-is=sabit]").setAttribute("id", "pinHedef")`);
  await t.tikla('#pinHedef');
  await t.kosul(bildirimVar('Not başa sabitlendi'), 'sabitlendi bildirimi');
  await t.kosul(`return (()=>{${notlar}})().startsWith("📌" + ${JSON.stringify(sonraki)} + "|")`, 'sabit not başta');
  await t.ekran('33-notlar');

  adim('sabitleme sayfa yenilenince de durur');
  await t.yenile();
  await t.kosul('return !document.querySelector("#uygulama").hidden && document.querySelector("#icerik").children.length > 0', 'uygulama yüklendi');
  await t.tikla('#zilBtn');
  await t.tikla('#zilPanel [data-sekme="not"]');
  await t.kosul(`return (()=>{${notlar}})().startsWith("📌" + ${JSON.stringify(sonraki)} + "|")`, 'yenilemeden sonra sabit not başta');

  adim('not düzenlenir ve silinir');
  await t.tiklaBul('[...document.querySelectorAll("#zilPanel .zn")].find(n => n.querySelector(".zn-yazi").textContent === "Tedarikçiyi ara")?.querySelector("[data-not-is=duzenle]")', 'notun düzenleme düğmesi');
  await t.kosul('return !!document.querySelector(".modal #f_metin")', 'not düzenleme formu');
  await t.yaz('.modal #f_metin', 'Tedarikçiyi ara: fiyat listesi');
  await t.tikla('.modal-arka:last-child .modal-ayak .ana-btn');
  await t.kosul(modalYok, 'not formu kapandı');
  await t.kosul('return [...document.querySelectorAll("#zilPanel .zn")].some(n => n.querySelector(".zn-yazi").textContent === "Tedarikçiyi ara: fiyat listesi" && n.querySelector("small").textContent.startsWith("Düzenlendi"))', 'düzenlenen not');
  await t.js('[...document.querySelectorAll("#zilPanel .zn")].find(n => n.querySelector(".zn-yazi").textContent === "Kasa defterini kontrol et").querySelector("[data-not-is=sil]").setAttribute("id", "notSil")');
  await t.tikla('#notSil');
  await t.kosul('return [...document.querySelectorAll(".modal .onay-metin")].some(p => p.textContent.includes("Kasa defterini kontrol et"))', 'not silme onayı');
  await t.tikla('.modal-arka:last-child .modal-ayak .tehlike');
  await t.kosul(bildirimVar('Not silindi'), 'not silindi');
  const kalan = (sonraki === 'Tedarikçiyi ara' ? '📌' : '') + 'Tedarikçiyi ara: fiyat listesi';
  await t.kosul(`return (()=>{${notlar}})() === ${JSON.stringify(kalan)}`, 'bir not kaldı');

  adim('günlük bildirim: bugüne hatırlatma varken ilk açılışta bir kez');
  await t.tikla('#zilPanel [data-sekme="hatirlatma"]');
  await hatirlatmaEkle(t, { baslik: 'Müşteriyi ara', saat: '1700' });
  await t.kosul(`return ${R} === "1"`, 'rozet 1');
  esit(await t.js('return document.querySelectorAll(".zil-bildirim").length'), 0, 'kendi eklediği hatırlatmadan sonra günlük bildirim çıkmaz');
  await t.yenile();
  await t.kosul('return [...document.querySelectorAll(".zil-bildirim .bildirim-metin")].some(b => b.textContent.includes("bugün 1"))', 'günlük bildirim');
  esit(await t.js(`return ${R}`), '1', 'rozet bildirimle birlikte');
  await t.js('document.querySelector(".zil-bildirim .bildirim-metin").click()');
  await t.kosul('return !document.querySelector("#zilPanel").hidden && [...document.querySelectorAll("#zilPanel .zg.bug .zh-zaman")].some(e => e.textContent === "Bugün 17:00")', 'bildirime tıklayınca panel açılır');
  await t.yenile();
  await t.kosul(`return ${R} === "1"`, 'yenilemeden sonra rozet yüklendi');
  esit(await t.js('return document.querySelectorAll(".zil-bildirim").length'), 0, 'aynı gün ikinci bildirim yok');

  adim('ekran görüntüleri: form, telefon genişliği');
  await t.tikla('#zilBtn');
  await bildirimleriKapat(t);
  await t.tikla('#zilPanel .zp-alt [data-is="yeni"]');
  await t.kosul('return !!document.querySelector(".modal #f_baslik")', 'form');
  await t.ekran('34-hatirlatma-formu-koyu');
  await t.tus(TUS.Escape);
  await t.kosul(modalYok, 'form kapandı');
  await t.tikla('#temaBtn');
  await t.tikla('#zilBtn');
  await t.kosul('return document.querySelectorAll("#zilPanel .zh").length === 2', 'panel');
  await t.ekran('35-zil-acik');
  await t.tus(TUS.Escape);
  await t.kosul('return document.querySelector("#zilPanel").hidden', 'Esc paneli kapatır');
  await t.pencere(390, 844);
  await t.kosul('return window.innerWidth <= 400', 'telefon genişliği');
  await t.tikla('#zilBtn');
  await t.kosul('return document.querySelectorAll("#zilPanel .zh").length === 2', 'panel telefonda');
  const r = await t.js('const r=document.querySelector("#zilPanel").getBoundingClientRect(); return [Math.round(r.left), Math.round(document.documentElement.clientWidth - r.right)]');
  esit(JSON.stringify(r), '[12,12]', 'telefonda panel iki yandan 12 piksel');
  await t.ekran('36-zil-telefon');
  await t.tikla('#temaBtn');
  await t.tikla('#zilBtn');
  await t.kosul('return document.querySelectorAll("#zilPanel .zh").length === 2', 'panel telefonda');
  await t.ekran('36-zil-telefon-koyu');
});
