// Sohbet: iki kullanıcı iki ayrı tarayıcıda; çevrimiçi noktası, okunmamış
// sayıları ve rozet, bildirim, okuma işaretleri, genel oda, sayfalama,
// yanıp sönen başlık ve "?sohbet=1" ile bir kez açılış. Gerçek program,
// gerçek veritabanı ve iki başsız chromium ile, yalnızca arayüzden.
import { senaryo, esit, dogru, tarayiciAc, TUS } from './wd.mjs';
import { kurulumYap, girisYap, cikisYap } from './ortak.mjs';

const modalYok = 'return document.querySelectorAll("#modalKatman .modal-arka").length === 0';
const rozet = '(() => { const r = document.querySelector("#sbRozet"); return r.hidden ? "gizli" : r.textContent; })()';
const UZUN = 25000; // yoklama aralığının birkaç katı

// Kişiler sütunundaki bir satırın durumu: "ad|çevrimiçi mi|okunmamış".
const kisi = (ad) => `(() => { const k = [...document.querySelectorAll("#sbPanel .sb-kisi")].find(k => k.querySelector(".sb-ad").firstChild.textContent === ${JSON.stringify(ad)});
  if (!k) return null; const n = k.querySelector(".sb-nokta"), s = k.querySelector(".sb-say");
  return (n && n.classList.contains("acik") ? "çevrimiçi" : "çevrimdışı") + "|" + (s ? s.textContent : "0"); })()`;

// Kişiler sütunu her yoklamada yeniden çizilir; tiklaBul bunu karşılar.
async function kisiSec(t, ad) {
  await t.tiklaBul(`[...document.querySelectorAll("#sbPanel .sb-kisi")].find(k => k.querySelector(".sb-ad").firstChild.textContent === ${JSON.stringify(ad)})`, 'kişi: ' + ad);
  await t.kosul(`return document.querySelector("#sbPanel .sb-kanal-ad").textContent === ${JSON.stringify(ad)} && document.activeElement === document.querySelector("#sbPanel .sb-yaz textarea")`, 'kanal açıldı: ' + ad);
}

async function yazGonder(t, metin) {
  await t.yaz('#sbPanel .sb-yaz textarea', metin);
  await t.tus(TUS.Enter);
  await t.kosul(`return [...document.querySelectorAll("#sbPanel .sb-m.ben .sb-metin")].some(m => m.textContent === ${JSON.stringify(metin)}) && document.querySelector("#sbPanel .sb-yaz textarea").value === ""`, 'gönderildi: ' + metin);
}

// Akıştaki iletiler: "ben/o:metin" biçiminde.
const akis = 'return [...document.querySelectorAll("#sbPanel .sb-m")].map(m => (m.classList.contains("ben") ? "ben:" : "o:") + m.querySelector(".sb-metin").textContent)';

async function kullaniciEkle(t, ad, kadi, sifre) {
  await t.tikla('#kulYeni');
  await t.kosul('return !!document.querySelector(".modal #f_ad")', 'kullanıcı formu');
  await t.yaz('.modal #f_ad', ad);
  await t.yaz('.modal #f_kullanici_adi', kadi);
  await t.js('const s=document.querySelector(".modal #f_rol"); s.value="kullanici"; s.dispatchEvent(new Event("change"))');
  await t.yaz('.modal #f_sifre', sifre);
  await t.tikla('.modal-arka:last-child .modal-ayak .ana-btn');
  await t.kosul(modalYok, 'kullanıcı formu kapandı');
  await t.kosul(`return document.querySelector("#kulTablo").textContent.includes(${JSON.stringify(ad)})`, 'kullanıcı listede: ' + ad);
}

await senaryo('sohbet', { genislik: 1366, yukseklik: 768 }, async ({ program, t, adim }) => {
  let b;
  try {
    adim('kurulum ve iki kullanıcı daha');
    await kurulumYap(t, program);
    await t.tikla('#kulBtn');
    await t.tikla('#kulAcilir [data-git="#/ayarlar"]');
    await t.tikla('.sekme a[href="#/ayarlar/kullanicilar"]');
    await t.kosul('return document.querySelectorAll("#kulTablo tbody tr").length === 1', 'kullanıcı listesi');
    await kullaniciEkle(t, 'Burak Kaya', 'burak', 'burak123');
    await kullaniciEkle(t, 'Cem Aydın', 'cem', 'cem123');

    adim('ikinci tarayıcıda Burak girer');
    b = await tarayiciAc({ genislik: 390, yukseklik: 844 });
    await b.git(program.adres);
    await girisYap(b, 'burak', 'burak123');
    await b.kosul('return !document.querySelector("#uygulama").hidden && document.querySelector("#kulAd").textContent === "Burak Kaya"', 'Burak uygulamada');

    adim('Ayşe sohbeti açar: kişiler, Burak çevrimiçi, Cem çevrimdışı');
    await t.tikla('#sbBtn');
    await t.kosul('return !document.querySelector("#sbPanel").hidden && document.querySelector("#sbPanel .sb-kanal-ad").textContent === "Genel oda"', 'panel genel odada açık');
    await t.kosul(`return ${kisi('Burak Kaya')} === "çevrimiçi|0"`, 'Burak çevrimiçi', UZUN);
    esit(await t.js(`return ${kisi('Cem Aydın')}`), 'çevrimdışı|0', 'Cem hiç girmedi');
    esit(await t.js('return [...document.querySelectorAll("#sbPanel .sb-kisi .sb-ad")].map(e => e.firstChild.textContent).join("|")'), 'Genel oda|Burak Kaya|Cem Aydın', 'kişilerin sırası');
    await t.ekran('40-sohbet-bos');

    adim('Ayşe Burak\'a yazar: ileti gönderildi işaretiyle');
    await kisiSec(t, 'Burak Kaya');
    await yazGonder(t, 'Merhaba Burak, sipariş geldi mi?');
    esit(await t.js('return !!document.querySelector("#sbPanel .sb-m.ben .sb-iletildi") && !document.querySelector("#sbPanel .sb-m.ben .sb-okundu")'), true, 'henüz okunmadı');

    adim('Burak\'ta rozet 1 ve bildirim; kişilerde Ayşe\'nin okunmamışı');
    await b.kosul(`return ${rozet} === "1"`, 'Burak\'ın rozeti 1', UZUN);
    await b.kosul('return [...document.querySelectorAll(".bildirim.sb-bildirim")].some(d => d.textContent.includes("Ayşe Yılmaz") && d.textContent.includes("Merhaba Burak, sipariş geldi mi?"))', 'sohbet bildirimi');
    await b.ekran('41-telefon-bildirim');
    await b.tikla('#sbBtn');
    await b.kosul(`return ${kisi('Ayşe Yılmaz')} === "çevrimiçi|1"`, 'Ayşe çevrimiçi, bir okunmamış');

    adim('Burak konuşmayı açınca okunmamış ve rozet sıfırlanır');
    await kisiSec(b, 'Ayşe Yılmaz');
    await b.kosul(`const a = (() => { ${akis} })(); return JSON.stringify(a) === '["o:Merhaba Burak, sipariş geldi mi?"]'`, 'Burak iletiyi görür');
    await b.kosul(`return ${rozet} === "gizli" && ${kisi('Ayşe Yılmaz')} === "çevrimiçi|0"`, 'okundu: rozet gizli');
    esit(await b.js('return document.querySelectorAll(".bildirim.sb-bildirim").length'), 0, 'okunan konuşmanın bildirimi kalkar');

    adim('Ayşe\'nin iletisi okundu olarak işaretlenir');
    await t.kosul('return !!document.querySelector("#sbPanel .sb-m.ben .sb-okundu")', 'okundu işareti', UZUN);

    adim('Burak yanıtlar; Ayşe açık konuşmada görür, rozet ve bildirim çıkmaz');
    await yazGonder(b, 'Geldi, yarın teslim ediyorum.');
    await b.ekran('42-telefon-konusma');
    await t.kosul(`const a = (() => { ${akis} })(); return a[a.length - 1] === "o:Geldi, yarın teslim ediyorum."`, 'yanıt Ayşe\'nin akışında', UZUN);
    esit(await t.js(`return ${rozet}`), 'gizli', 'okunan konuşma rozete girmez');
    esit(await t.js('return [...document.querySelectorAll(".bildirim.sb-bildirim")].length'), 0, 'okunan konuşma için bildirim yok');
    await b.kosul('return document.querySelectorAll("#sbPanel .sb-m.ben .sb-okundu").length === 1', 'Burak\'ın yanıtı da okundu', UZUN);
    await t.ekran('43-sohbet-konusma');

    adim('genel oda: Burak yazar, Ayşe\'de genel odanın sayısı ve rozet');
    await kisiSec(b, 'Genel oda');
    await yazGonder(b, 'Herkese günaydın <b>kalın</b>');
    await t.kosul(`return ${kisi('Genel oda')}.endsWith("|1") && ${rozet} === "1"`, 'genel oda okunmamış 1', UZUN);
    await t.kosul('return [...document.querySelectorAll(".bildirim.sb-bildirim")].some(d => d.textContent.includes("Burak Kaya · Genel oda"))', 'genel oda bildirimi');
    await kisiSec(t, 'Genel oda');
    await t.kosul('const m = document.querySelector("#sbPanel .sb-m:not(.ben)"); return m && m.querySelector(".sb-kim").textContent === "Burak Kaya" && m.querySelector(".sb-metin").textContent === "Herkese günaydın <b>kalın</b>" && !m.querySelector(".sb-metin b")', 'genel odada gönderen adıyla, metin olarak');
    await t.kosul(`return ${rozet} === "gizli"`, 'genel oda okundu');
    await t.ekran('44-sohbet-genel');

    adim('sayfalama: 65 ileti daha; Burak\'ın rozeti sayar, Ayşe eski sayfayı yükler');
    await b.tus(TUS.Escape);
    await b.kosul('return document.querySelector("#sbPanel").hidden', 'Burak paneli kapattı');
    program.sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 65) " +
      "INSERT INTO sohbet(gonderen, alici, metin, zaman) SELECT 3, NULL, 'Sayım ' || i, strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime') FROM n;");
    await b.kosul(`return ${rozet} === "65"`, 'Burak\'ın rozeti 65', UZUN);
    dogru(await b.js('return document.querySelectorAll(".bildirim.sb-bildirim").length') <= 3, 'bir yoklamada en çok üç bildirim');
    await t.kosul('return document.querySelectorAll("#sbPanel .sb-m").length === 60 && !!document.querySelector("#sbPanel .sb-daha")', 'ilk sayfa 60 ileti', UZUN);
    esit(await t.js('return [...document.querySelectorAll("#sbPanel .sb-m .sb-metin")].pop().textContent'), 'Sayım 65', 'en yeni altta');
    await t.tikla('#sbPanel .sb-daha');
    await t.kosul('return document.querySelectorAll("#sbPanel .sb-m").length === 66 && !document.querySelector("#sbPanel .sb-daha")', 'bütün iletiler, daha yok');
    esit(await t.js('return [...document.querySelectorAll("#sbPanel .sb-m .sb-metin")].slice(0, 2).map(e => e.textContent).join("|")'), 'Herkese günaydın <b>kalın</b>|Sayım 1', 'eski sayfa başa eklenir');
    await t.kosul(`return ${rozet} === "gizli"`, 'Ayşe okuyor: rozet yok');

    adim('ses tercihi saklanır');
    esit(await t.js('return document.querySelector("#sbPanel .sb-ses").getAttribute("aria-pressed")'), 'true', 'ses başta açık');
    await t.tikla('#sbPanel .sb-ses');
    await t.kosul('return document.querySelector("#sbPanel .sb-ses").getAttribute("aria-pressed") === "false"', 'ses kapandı');

    adim('pencere simge durumundayken gelen iletide başlık yanıp söner');
    const baslikOnce = await b.js('return document.title');
    dogru(baslikOnce.endsWith('Polvarine'), 'sayfa başlığı ürün adıyla biter');
    await b.istek('POST', b.oturumYolu + '/window/minimize', {});
    await b.kosul('return document.hidden', 'Burak\'ın sayfası arka planda');
    await kisiSec(t, 'Burak Kaya');
    await yazGonder(t, 'Fatura kesildi.');
    await b.kosul('return document.title.startsWith("💬") && document.title.endsWith("Polvarine")', 'başlık iletiyi duyurur, ürün adıyla biter', 40000);
    await b.pencere(390, 844);
    await b.kosul('return !document.hidden', 'pencere geri geldi');
    await b.js('window.dispatchEvent(new Event("focus"))');
    await b.kosul(`return document.title === ${JSON.stringify(baslikOnce)}`, 'odak dönünce başlık eski haline gelir');

    adim('"?sohbet=1" paneli bir kez açar ve sorguyu siler');
    await t.git(program.adres + '?sohbet=1#/');
    await t.kosul('return !document.querySelector("#sbPanel").hidden && !!document.querySelector("#sbPanel .sb-yaz")', 'sohbet açıldı');
    esit(await t.js('return location.search + "|" + location.hash'), '|#/', 'sorgu silindi, sayfa yolu kaldı');
    esit(await t.js('return document.querySelector("#sbPanel .sb-ses").getAttribute("aria-pressed")'), 'false', 'ses tercihi yenilemeden sonra da kapalı');
    await t.yenile();
    await t.kosul('return !document.querySelector("#uygulama").hidden && document.querySelector("#icerik").children.length > 0', 'uygulama yüklendi');
    esit(await t.js('return document.querySelector("#sbPanel").hidden'), true, 'yenileyince yeniden açılmaz');

    adim('ekran görüntüleri: koyu tema, telefon');
    await t.tikla('#temaBtn');
    if (await t.js('return document.documentElement.getAttribute("data-tema")') !== 'koyu') await t.tikla('#temaBtn');
    await t.tikla('#sbBtn');
    await kisiSec(t, 'Burak Kaya');
    await t.kosul('return document.querySelectorAll("#sbPanel .sb-m").length === 3', 'konuşma yüklendi');
    await t.ekran('45-sohbet-koyu');
    await b.tikla('#sbBtn');
    await kisiSec(b, 'Ayşe Yılmaz');
    await b.kosul('return document.querySelectorAll("#sbPanel .sb-m").length === 3', 'Burak\'ın konuşması');
    const r = await b.js('const r = document.querySelector("#sbPanel").getBoundingClientRect(); return [Math.round(r.left), Math.round(document.documentElement.clientWidth - r.right), Math.round(document.querySelector("#sbPanel .sb-kisiler").getBoundingClientRect().width)]');
    esit(JSON.stringify(r), '[8,8,118]', 'telefonda panel iki yandan 8 piksel, kişiler 118 piksel');
    await b.ekran('46-telefon-sohbet');
    await b.tikla('#temaBtn');
    await b.tikla('#sbBtn');
    await b.kosul('return document.querySelectorAll("#sbPanel .sb-m").length === 3', 'Burak\'ın konuşması');
    await b.ekran('46-telefon-sohbet-koyu');

    adim('aynı tarayıcıda çıkış ve başka kullanıcıyla giriş: önceki kullanıcının sohbeti kalmaz');
    await b.tus(TUS.Escape);
    await cikisYap(b);
    esit(await b.js(`return ${rozet}`), 'gizli', 'çıkışta rozet gizlenir');
    await girisYap(b, 'cem', 'cem123');
    await b.kosul('return !document.querySelector("#uygulama").hidden && document.querySelector("#kulAd").textContent === "Cem Aydın"', 'Cem uygulamada');
    await b.kosul(`return ${rozet} === "1"`, 'Cem\'in rozeti yalnızca Burak\'ın genel oda iletisini sayar', UZUN);
    await b.tikla('#sbBtn');
    await b.kosul('return document.querySelector("#sbPanel .sb-kanal-ad").textContent === "Genel oda" && document.querySelectorAll("#sbPanel .sb-m").length === 60', 'Cem genel odada');
    esit(await b.js('return [...document.querySelectorAll("#sbPanel .sb-kisi .sb-ad")].map(e => e.firstChild.textContent).join("|")'), 'Genel oda|Ayşe Yılmaz|Burak Kaya', 'Cem\'in kişileri');
  } finally {
    if (b) await b.kapat();
  }
});
