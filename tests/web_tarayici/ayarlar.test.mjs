// Ayarlar sayfası: firma ve kullanıcı ekleme, firma değiştirme, şifre
// değiştirme ve kasiyerin menüsü; gerçek program ve başsız chromium ile.
import { senaryo, esit, dogru } from './wd.mjs';
import { kurulumYap, girisYap, cikisYap, buyukPng } from './ortak.mjs';
import { join } from 'node:path';

// Açık formda Enter'a basar: Enter formu kaydeder (ilk alana odaklanıp).
async function kaydet(t) {
  await t.js('const e=document.querySelector(".modal-arka:last-child .modal input:not([type=hidden]):not([type=checkbox])"); e.focus();');
  await t.tus('\uE007');
}
const modalYok = 'return document.querySelectorAll("#modalKatman .modal-arka").length === 0';

await senaryo('ayarlar', {}, async ({ program, t, adim }) => {
  adim('kurulum');
  await kurulumYap(t, program, { unvan: 'Merkez Gıda Ltd.', ad: 'Mehmet Demir', kadi: 'mehmet', sifre: 'ilk-sifre' });

  adim('kullanıcı menüsünden ayarlar, firmalar sekmesi');
  await t.tikla('#kulBtn');
  await t.tikla('#kulAcilir [data-git="#/ayarlar"]');
  await t.kosul('return location.hash === "#/ayarlar" && document.querySelectorAll("#firmaTablo tbody tr").length === 1', 'firma listesi');
  esit(await t.metin('#baslik'), 'Ayarlar', 'sayfa başlığı');
  dogru(await t.js('return document.querySelector("#menu a.aktif") && document.querySelector("#menu a.aktif").dataset.anahtar === "ayarlar"'), 'menüde Ayarlar işaretli');

  adim('yeni firma');
  await t.tikla('#firmaYeni');
  await t.kosul('return !!document.querySelector(".modal #f_unvan")', 'firma formu');
  await t.yaz('.modal #f_unvan', 'Şube Yapı A.Ş.');
  await t.yaz('.modal #f_il', 'İzmir');
  await t.yaz('.modal #f_vergi_no', '1234567890');
  await t.ekran('10-firma-formu');
  await kaydet(t);
  await t.kosul(modalYok, 'firma formu kapandı');
  await t.kosul('return document.querySelectorAll("#firmaTablo tbody tr").length === 2', 'iki firma');
  await t.kosul('return [...document.querySelectorAll(".bildirim")].some(b => b.textContent.includes("Şube Yapı A.Ş. eklendi"))', 'eklendi bildirimi');
  await t.ekran('11-firmalar');
  await t.tikla('#temaBtn');
  if (await t.js('return document.documentElement.getAttribute("data-tema")') !== 'koyu') await t.tikla('#temaBtn');
  await t.ekran('11-firmalar-koyu');
  await t.tikla('#temaBtn');

  adim('zorunlu ünvan boş bırakılırsa form açık kalır');
  await t.tikla('#firmaYeni');
  await t.kosul('return !!document.querySelector(".modal #f_unvan")', 'firma formu');
  await kaydet(t);
  await t.kosul('return [...document.querySelectorAll(".bildirim.hata")].some(b => b.textContent.includes("Firma ünvanı alanı zorunludur"))', 'zorunlu alan bildirimi');
  dogru(await t.js('return document.querySelectorAll(".modal").length === 1'), 'form açık kalmalı');
  await t.tikla('.modal .modal-kapat');
  await t.kosul(modalYok, 'form kapandı');

  adim('firmayı düzenle: tam satır gelir, telefon kaydedilir');
  await t.tikla('#firmaTablo [data-duzenle]');
  await t.kosul('return !!document.querySelector(".modal #f_tel")', 'düzenleme formu');
  esit(await t.js('return document.querySelector(".modal #f_unvan").value'), 'Merkez Gıda Ltd.', 'ünvan dolu');
  await t.yaz('.modal #f_tel', '0232 111 22 33');
  await t.tikla('.modal-arka:last-child .modal-ayak .ana-btn'); // bildirimler düğmeyi örtmez
  await t.kosul(modalYok, 'düzenleme kapandı');

  adim('logo: büyük resim tarayıcıda küçültülüp kaydedilir');
  const pngYolu = join(program.klasor, 'logo.png');
  dogru(buyukPng(pngYolu) > 2000000, 'deneme resmi sınırdan büyük olmalı');
  await t.tikla('#firmaTablo [data-duzenle]');
  await t.kosul('return !!document.querySelector(".modal .logo-dosya")', 'logo alanı');
  await t.yaz('.modal .logo-dosya', pngYolu, false);
  await t.kosul('const i=document.querySelector(".modal img.logo-onizleme"); return i && i.src.startsWith("data:image/")', 'logo önizlemesi');
  await t.tikla('.modal-arka:last-child .modal-ayak .ana-btn');
  await t.kosul(modalYok, 'logo kaydedildi');
  await t.tikla('#firmaTablo [data-duzenle]');
  await t.kosul('const i=document.querySelector(".modal img.logo-onizleme"); return i && i.src.startsWith("data:image/")', 'kaydedilen logo geri gelir');
  const uzunluk = await t.js('return document.querySelector(".modal img.logo-onizleme").src.length');
  dogru(uzunluk > 1000 && uzunluk <= 700000, 'logo sunucunun sınırı içinde: ' + uzunluk);
  await t.ekran('10b-firma-logo');
  await t.tikla('.modal .modal-kapat');
  await t.kosul(modalYok, 'form kapandı');

  adim('firma değiştir');
  await t.tikla('#firmaSec');
  await t.kosul('return document.querySelectorAll(".modal .firma-oge").length === 2', 'firma seçimi');
  await t.js('[...document.querySelectorAll(".modal .firma-oge")].find(b => b.textContent.includes("Şube Yapı")).setAttribute("id", "hedefFirma")');
  await t.tikla('#hedefFirma');
  await t.kosul('return document.querySelector("#firmaAd").textContent === "Şube Yapı A.Ş."', 'yeni firma seçildi');
  await t.kosul('return /Seçili/.test([...document.querySelectorAll("#firmaTablo tbody tr")].find(r => r.textContent.includes("Şube Yapı")).textContent)', 'tabloda seçili rozet');

  adim('kullanıcılar: yeni kasiyer');
  await t.tikla('.sekme a[href="#/ayarlar/kullanicilar"]');
  await t.kosul('return document.querySelectorAll("#kulTablo tbody tr").length === 1', 'kullanıcı listesi');
  await t.tikla('#kulYeni');
  await t.kosul('return !!document.querySelector(".modal #f_ad")', 'kullanıcı formu');
  await t.yaz('.modal #f_ad', 'Kasa Bir');
  await t.yaz('.modal #f_kullanici_adi', 'kasa1');
  await t.js('const s=document.querySelector(".modal #f_rol"); s.value="kasiyer"; s.dispatchEvent(new Event("change"))');
  await t.yaz('.modal #f_sifre', '1234');
  await kaydet(t);
  await t.kosul(modalYok, 'kullanıcı formu kapandı');
  await t.kosul('return document.querySelectorAll("#kulTablo tbody tr").length === 2 && document.querySelector("#kulTablo").textContent.includes("Satış / Kasiyer")', 'kasiyer listede');
  await t.ekran('12-kullanicilar');

  adim('uygulama penceresi ayarı sunucuda saklanır');
  await t.tikla('.sekme a[href="#/ayarlar/pencere"]');
  await t.kosul('return !!document.querySelector("#pencereAcik")', 'pencere anahtarı');
  const ilkDurum = await t.js('return document.querySelector("#pencereAcik").checked');
  await t.js('document.querySelector("#pencereAcik").click()');
  await t.kosul(`return !document.querySelector("#pencereAcik").disabled && document.querySelector("#pencereAcik").checked === ${!ilkDurum}`, 'anahtar değişti');
  await t.yenile();
  await t.kosul(`const k=document.querySelector("#pencereAcik"); return k && k.checked === ${!ilkDurum}`, 'yeniden okununca yeni durum');
  await t.ekran('12b-pencere');
  await t.tikla('.sekme a[href="#/ayarlar/kullanicilar"]');
  await t.kosul('return document.querySelectorAll("#kulTablo tbody tr").length === 2', 'kullanıcı listesi');

  adim('aynı kullanıcı adı: sunucunun mesajı, form açık kalır');
  await t.tikla('#kulYeni');
  await t.kosul('return !!document.querySelector(".modal #f_ad")', 'kullanıcı formu');
  await t.yaz('.modal #f_ad', 'Başka Biri');
  await t.yaz('.modal #f_kullanici_adi', 'KASA1');
  await t.yaz('.modal #f_sifre', '5678');
  await kaydet(t);
  await t.kosul('return [...document.querySelectorAll(".bildirim.hata .bildirim-metin")].some(b => b.textContent === "Bu kullanıcı adı zaten var")', 'çift kullanıcı adı mesajı');
  dogru(await t.js('return document.querySelectorAll(".modal").length === 1'), 'form açık kalmalı');
  await t.tus('\uE00C');
  await t.kosul(modalYok, 'Esc formu kapatır');

  adim('şifre değiştir: önce yanlış mevcut şifre, sonra doğru');
  await t.tikla('#kulBtn');
  await t.tikla('#sifreBtn');
  await t.kosul('return !!document.querySelector(".modal #f_eski")', 'şifre formu');
  await t.yaz('.modal #f_eski', 'yanlis');
  await t.yaz('.modal #f_yeni', 'yeni-sifre');
  await t.yaz('.modal #f_yeni2', 'yeni-sifre');
  await kaydet(t);
  await t.kosul('return [...document.querySelectorAll(".bildirim.hata .bildirim-metin")].some(b => b.textContent === "Mevcut şifre hatalı")', 'mevcut şifre hatalı');
  await t.yaz('.modal #f_eski', 'ilk-sifre');
  await kaydet(t);
  await t.kosul(modalYok, 'şifre formu kapandı');
  await t.kosul('return [...document.querySelectorAll(".bildirim .bildirim-metin")].some(b => b.textContent === "Şifreniz değiştirildi")', 'şifre değişti bildirimi');

  adim('çıkış; iki firma varken girişte firma seçimi');
  await cikisYap(t);
  // The company list arrives after the sign-in form is drawn.
  await t.kosul('return !document.querySelector("#gFirmaAlan").hidden', 'firma seçimi görünür');
  esit(await t.js('return [...document.querySelectorAll("#gFirma option")].map(o => o.textContent).join("|")'), 'Merkez Gıda Ltd.|Şube Yapı A.Ş.', 'girişteki firmalar');
  await t.ekran('13-giris-firmali');

  esit(await t.js('return document.querySelectorAll("#bildirimler .bildirim").length'), 0, 'çıkışta bildirimler temizlenir');

  adim('kasiyer girişi: menü yalnızca kasiyere açık sayfalar');
  await girisYap(t, 'kasa1', '1234');
  await t.kosul('return !document.querySelector("#uygulama").hidden', 'kasiyer uygulamada');
  const anahtarlar = await t.js('return [...document.querySelectorAll("#menu a")].map(a => a.dataset.anahtar)');
  const izinli = await t.js('return KASIYER_MENU.map(o => o.anahtar)');
  dogru(anahtarlar.every((a) => izinli.includes(a)), 'kasiyer menüsünde yalnızca kasiyer öğeleri: ' + anahtarlar.join(','));
  dogru(!anahtarlar.includes('ayarlar'), 'kasiyerde Ayarlar yok');
  await t.tikla('#kulBtn');
  esit(await t.js('return document.querySelector("#kulAcilir [data-git=\\"#/ayarlar\\"]").hidden'), true, 'kullanıcı menüsünde Ayarlar gizli');
  await t.js('location.hash = "#/ayarlar"');
  await t.kosul('return document.querySelector("#icerik").textContent.includes("Bu sayfa için yetkiniz yok")', 'kasiyere ayarlar kapalı');
  await t.ekran('14-kasiyer');
  await cikisYap(t);

  adim('eski şifre artık geçmez, yenisi geçer');
  await girisYap(t, 'mehmet', 'ilk-sifre');
  await t.kosul('return document.querySelector(".giris-mesaj").textContent === "Kullanıcı adı veya şifre hatalı"', 'eski şifre reddedildi');
  await t.js('document.querySelector("#gFirma").value = [...document.querySelectorAll("#gFirma option")].find(o => o.textContent === "Merkez Gıda Ltd.").value');
  await girisYap(t, 'mehmet', 'yeni-sifre');
  await t.kosul('return document.querySelector("#firmaAd").textContent === "Merkez Gıda Ltd."', 'seçilen firmayla giriş');

  adim('kasiyeri pasif yap');
  await t.js('location.hash = "#/ayarlar/kullanicilar"');
  await t.kosul('return document.querySelectorAll("#kulTablo [data-durum]").length === 1', 'pasif yap düğmesi (kendisi için yok)');
  await t.tikla('#kulTablo [data-durum]');
  await t.kosul('return document.querySelector(".modal .onay-metin") && document.querySelector(".modal .onay-metin").textContent.includes("Kasa Bir (kasa1)")', 'onay kaydı adıyla sorar');
  await t.tikla('.modal .btn.tehlike');
  await t.kosul('return [...document.querySelectorAll("#kulTablo tbody tr")].some(r => r.classList.contains("pasif") && r.textContent.includes("Kasa Bir"))', 'kasiyer pasif');
  await t.ekran('15-kullanicilar-pasif');
});

await senaryo('ayarlar_firmasiz', {}, async ({ program, t, adim }) => {
  adim('kurulum; tek firma pasif yapılır');
  await kurulumYap(t, program, { unvan: 'Tek Firma', ad: 'Ali Veli', kadi: 'ali', sifre: 'gizli123' });
  await t.js('location.hash = "#/ayarlar/firmalar"');
  await t.kosul('return document.querySelectorAll("#firmaTablo [data-duzenle]").length === 1', 'firma listesi');
  await t.tikla('#firmaTablo [data-duzenle]');
  await t.kosul('return !!document.querySelector(".modal #f_aktif")', 'düzenleme formu');
  await t.js('document.querySelector(".modal #f_aktif").click()');
  await t.tikla('.modal-arka:last-child .modal-ayak .ana-btn');
  await t.kosul(modalYok + ' && !!document.querySelector("#firmaTablo tr.pasif")', 'firma pasif');
  await cikisYap(t);

  adim('etkin firma yokken giriş: firma seçimi istenir, menüde yalnızca ayarlar');
  await girisYap(t, 'ali', 'gizli123');
  await t.kosul('return !document.querySelector("#uygulama").hidden && !!document.querySelector(".modal .firma-liste")', 'firma seçim penceresi');
  esit(await t.metin('#firmaAd'), 'Firma seçilmedi', 'yan çubukta firma yok');
  dogru((await t.metin('.modal .firma-liste')).includes('Etkin firma yok'), 'etkin firma yok bilgisi');
  esit(await t.js('return [...document.querySelectorAll("#menu a")].map(a => a.dataset.anahtar).join()'), 'ayarlar', 'menüde yalnızca ayarlar');
  await t.ekran('16-firmasiz');

  adim('pencereden ayarlara, yeni firma, seç');
  await t.tikla('.modal .firma-liste a[href="#/ayarlar/firmalar"]');
  await t.kosul(modalYok + ' && location.hash === "#/ayarlar/firmalar" && !!document.querySelector("#firmaYeni")', 'firmalar sekmesi');
  await t.tikla('#firmaYeni');
  await t.kosul('return !!document.querySelector(".modal #f_unvan")', 'firma formu');
  await t.yaz('.modal #f_unvan', 'Yeni Başlangıç Ltd.');
  await t.tikla('.modal-arka:last-child .modal-ayak .ana-btn');
  await t.kosul(modalYok + ' && document.querySelectorAll("#firmaTablo [data-sec]").length === 1', 'yeni firma seçilebilir');
  await t.tikla('#firmaTablo [data-sec]');
  await t.kosul('return document.querySelector("#firmaAd").textContent === "Yeni Başlangıç Ltd."', 'firma seçildi');
  dogru(await t.js('return document.querySelectorAll("#menu a").length > 1 || typeof sayfaCariler !== "function"'), 'firma seçilince menü dolar');
});
