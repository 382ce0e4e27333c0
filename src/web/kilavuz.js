/* Polvarine — kullanım kılavuzu: içerik tablosu KILAVUZ ve sayfası
 * sayfaKilavuz. Bölüm gövdeleri bu dosyada yazılmış sabit, güvenli HTML'dir;
 * kullanıcıdan ya da sunucudan gelen hiçbir metin içermez. */
'use strict';

// Bölümler: [{id, baslik, govde (güvenli HTML)}]
var KILAVUZ = [
  { id: 'baslarken', baslik: 'Başlarken', govde:
    '<p>Polvarine; cari hesaplarınızı, stoklarınızı, kasa ve bankalarınızı, faturalarınızı, çek ve senetlerinizi tek bir yerde tutan bir ön muhasebe programıdır. ' +
    'Program bir bilgisayarda çalışır; aynı ağdaki diğer bilgisayarlar ve tabletler tarayıcıdan bağlanır.</p>' +
    '<ol><li>İlk açılışta firmanızın ünvanını ve yönetici kullanıcıyı oluşturun.</li>' +
    '<li><b>Ayarlar › Firmalar</b> bölümünde adres, vergi dairesi, vergi numarası, IBAN ve logonuzu girin: faturalarda ve ekstrelerde bunlar görünür.</li>' +
    '<li><b>Ayarlar › Kullanıcılar</b> bölümünde çalışma arkadaşlarınıza kendi kullanıcı adlarını ve rollerini verin.</li>' +
    '<li>Carilerinizi ve stoklarınızı ekleyin ya da Excel’den kaydettiğiniz bir CSV dosyasından içe aktarın.</li></ol>' +
    '<div class="ipucu">Birden çok firmanız varsa sol üstteki firma adına tıklayarak firmalar arasında geçebilirsiniz. Her firmanın kayıtları ayrı tutulur.</div>' },
  { id: 'kisayollar', baslik: 'Klavye kısayolları', govde:
    '<table class="t"><tbody>' +
    '<tr><td><kbd>F2</kbd></td><td>Yeni satış faturası</td></tr>' +
    '<tr><td><kbd>F3</kbd></td><td>Hızlı satış ekranı</td></tr>' +
    '<tr><td><kbd>F4</kbd></td><td>Tahsilat</td></tr>' +
    '<tr><td><kbd>Ctrl</kbd> + <kbd>S</kbd></td><td>Belgeyi kaydet</td></tr>' +
    '<tr><td><kbd>Ctrl</kbd> + <kbd>P</kbd></td><td>Belgeyi ya da açık raporu yazdır</td></tr>' +
    '<tr><td><kbd>Enter</kbd></td><td>Formu kaydet; listede seçili satırı aç</td></tr>' +
    '<tr><td><kbd>Esc</kbd></td><td>Açık pencereyi kapat</td></tr>' +
    '<tr><td><kbd>↑</kbd> <kbd>↓</kbd></td><td>Listede satırlar arasında gezin</td></tr>' +
    '</tbody></table>' +
    '<p>Listelerde sütun başlığına tıklayınca liste o sütuna göre sıralanır; ikinci tıklama sırayı tersine çevirir.</p>' },
  { id: 'panel', baslik: 'Panel', govde:
    '<p>Ana sayfadaki panel firmanızın bugününü tek bakışta gösterir: bugünkü ve bu ayki satışlar, bu ayki alışlar, kasa ve banka bakiyeleri, ' +
    'alacaklarınız ve borçlarınız, portföydeki çekler. Her kutuya tıklayınca ilgili sayfa açılır.</p>' +
    '<p>Altında son on iki ayın satış ve alış grafiği ile kısa listeler vardır: son belgeler, borçlu cariler (telefonlarıyla), kritik seviyedeki stoklar, ' +
    '15 gün içinde vadesi gelen çek ve senetler, yılın en çok satan ürünleri ve son kasa ve banka hareketleri.</p>' +
    '<div class="ipucu">Satışlar KDV dahil, iadeler düşülmüş fatura toplamlarıdır; proforma ve iptal edilmiş faturalar sayılmaz.</div>' },
  { id: 'cariler', baslik: 'Cari hesaplar', govde:
    '<p><b>Cari Hesaplar</b> listesi müşterilerinizi ve tedarikçilerinizi kodu, ünvanı, telefonu, grubu ve bakiyesiyle gösterir. Arama kutusuna yazdıkça liste süzülür; ' +
    'üstteki düğmelerle aktif/pasif ve müşteri/tedarikçi ayrımı yapılır. Bakiyenin yanındaki <b>B</b> carinin size borçlu, <b>A</b> sizin cariye borçlu olduğunuzu gösterir.</p>' +
    '<p>Bir cariye tıklayınca kartı açılır: bilgileri, büyük yazılmış bakiyesi, belgeleri ve <b>ekstresi</b>. Ekstrenin dönemini seçip yazdırabilir ya da CSV olarak indirebilirsiniz. ' +
    'Kartın üstündeki düğmelerle bu cariye yeni fatura ya da teklif kesebilir, kartı düzenleyebilir veya pasif yapabilirsiniz. Silme yalnızca yöneticiye açıktır.</p>' +
    '<p><b>İçe aktar</b> düğmesi bir CSV dosyası alır; “Ünvan”, “Firma Adı”, “Telefon”, “Vergi No” gibi yaygın sütun başlıklarını kendisi tanır, ilk satırları önizler ve ' +
    'aktarımdan sonra hatalı satırları tek tek listeler.</p>' +
    '<div class="ipucu">Risk limiti girilmiş bir carinin bakiyesi limiti aşınca kartında uyarı görünür.</div>' },
  { id: 'stoklar', baslik: 'Stoklar', govde:
    '<p><b>Stoklar</b> listesi ürünlerinizi kodu, adı, barkodu, grubu ve eldeki miktarıyla gösterir. <b>Kritik stok</b> süzgeci tek tıkla minimum miktarın altına düşenleri listeler.</p>' +
    '<p>Stok kartında fiyatlar, KDV oranı, birim, raf yeri ve barkod bulunur; altında dönem seçimli <b>stok ekstresi</b> girişleri, çıkışları ve kalan miktarı gösterir. ' +
    'Faturalar ve irsaliyeler stoğu kendiliğinden değiştirir; fire, sayım farkı gibi durumlar için elle stok hareketi girilir.</p>' +
    '<p><b>Toplu fiyat</b> düğmesi birçok ürünün fiyatını tek seferde günceller.</p>' },
  { id: 'kasa-banka', baslik: 'Kasalar ve bankalar', govde:
    '<p><b>Kasalar</b> ve <b>Bankalar</b> sayfaları nakit kasalarınızı ve banka hesaplarınızı bakiyeleriyle listeler. Bir hesaba tıklayınca bilgileri ve ' +
    'dönem seçimli <b>hesap ekstresi</b> açılır: devir, her hareketin girişi ya da çıkışı ve yürüyen bakiye. Ekstre tek tıkla yazdırılır.</p>' +
    '<p>Kasalar arası ya da kasa ile banka arasındaki para aktarımı <b>virman</b> olarak girilir: bir hesaptan çıkar, diğerine “Virman (Giriş)” olarak girer.</p>' },
  { id: 'finans', baslik: 'Para hareketleri', govde:
    '<p><b>Para Hareketleri</b> sayfası tahsilat, ödeme, virman, borç ve alacak dekontu, genel gelir ve gider kayıtlarını listeler ve yenilerini girer.</p>' +
    '<ul><li><b>Tahsilat</b>: bir cariden para alınması; kasaya, bankaya ya da çek/senet olarak portföye girer ve carinin borcunu azaltır.</li>' +
    '<li><b>Ödeme</b>: bir cariye para verilmesi; kasadan, bankadan ya da kendi çekinizle yapılır.</li>' +
    '<li><b>Dekontlar</b>: kasayı etkilemeden carinin borcunu ya da alacağını düzeltir.</li>' +
    '<li><b>Gelir ve gider</b>: kira, elektrik, faiz gibi cariye bağlı olmayan kalemler; kâr/zarar raporunda görünür.</li></ul>' +
    '<div class="ipucu"><kbd>F4</kbd> her sayfadan hızlı tahsilat penceresini açar.</div>' },
  { id: 'cekler', baslik: 'Çek ve senetler', govde:
    '<p>Müşteriden alınan ve tedarikçiye verilen çek ve senetler <b>Çek ve Senetler</b> sayfasında portföy olarak izlenir: vadesi, tutarı, bankası ve durumu.</p>' +
    '<p>Portföydeki bir çek tahsil edilebilir (kasaya ya da bankaya girer), bir tedarikçiye ciro edilebilir, karşılıksız olarak işaretlenebilir ya da iade edilebilir. ' +
    'Vadesi yaklaşan çekler panelde ve hatırlatmalarda kendiliğinden görünür.</p>' },
  { id: 'belgeler', baslik: 'Faturalar, irsaliyeler, siparişler ve teklifler', govde:
    '<p><b>Satış Faturaları</b>, <b>Alış Faturaları</b>, <b>İrsaliyeler</b>, <b>Siparişler</b> ve <b>Teklifler</b> sayfaları belgeleri türlerine göre, tarih aralığı, durum ve arama süzgeçleriyle listeler; ' +
    'ayaktaki toplamlar süzülen belgelerin toplamıdır. Satıra tıklayınca belge açılır.</p>' +
    '<p>Belge düzenleyicisi kâğıt bir fatura gibi okunur: üstte belge türü, numara, tarih, vade ve cari seçimi (carinin bakiyesiyle), ortada satırlar, sağ altta ' +
    'KDV oranlarına göre ayrılmış toplamlar, tevkifat ve ödenecek tutar. Ekranda gördüğünüz toplam kaydedilenle kuruşu kuruşuna aynıdır.</p>' +
    '<ul><li>Satırlarda <kbd>Tab</kbd> ve <kbd>Enter</kbd> hücreler arasında ilerler; son satırdan sonra yeni satır açılır.</li>' +
    '<li>Stok alanına ad, kod ya da barkod yazılabilir; barkod okuyucuyla okutulan ürün 1 adet olarak eklenir, aynı ürün yeniden okutulursa miktarı artar.</li>' +
    '<li>Bir teklif siparişe ya da faturaya, bir sipariş irsaliyeye ya da faturaya, bir irsaliye faturaya dönüştürülebilir; belge nereden geldiğini ve ondan ne yapıldığını bağlantı olarak gösterir.</li>' +
    '<li>Faturaya bağlı tahsilat ve ödemeler ile kalan açık tutar düzenleyicide görünür.</li></ul>' +
    '<p><b>Yazdır</b> (<kbd>Ctrl</kbd> + <kbd>P</kbd>) tek sayfalık A4 çıktı hazırlar: firma bilgisi ve logo, müşteri bilgisi, satırlar, KDV dökümü, yazıyla tutar ve imza alanları.</p>' +
    '<div class="ipucu">Proforma fatura cari bakiyesini ve stoğu etkilemez; iptal edilen belge listede soluk görünür ve hiçbir toplama girmez.</div>' },
  { id: 'pos', baslik: 'Hızlı satış', govde:
    '<p><b>Hızlı Satış</b> (<kbd>F3</kbd>) perakende satış içindir: solda ürün ızgarası ve arama, sağda sepet ve büyük yazılmış toplam. Barkod okutmak ürünü sepete ekler; imleç müşteri, miktar ya da "Alınan" kutusundayken okutulan barkod da sepete gider, kutudaki yazı değişmez.</p>' +
    '<p>Ödeme düğmeleri nakit, kredi kartı ya da veresiye (cari hesaba) seçer. Satış bir satış faturası ve ödendiyse tahsilat olarak kaydedilir; fiş yazdırılabilir.</p>' },
  { id: 'etiket', baslik: 'Etiket ve barkod', govde:
    '<p><b>Etiket ve Barkod</b> sayfası seçtiğiniz ürünler için raf ya da ürün etiketi basar: ad, fiyat ve EAN-13 barkod. Barkodu olmayan ürüne geçerli bir barkod üretilebilir.</p>' },
  { id: 'raporlar', baslik: 'Raporlar', govde:
    '<p><b>Raporlar</b> sayfasındaki her rapor bir dönem seçimi (bugün, son 7 gün, bu ay, geçen ay, bu yıl, tüm zamanlar ya da tarih aralığı), göstergeler, ' +
    'toplamlı bir tablo, <b>CSV</b> indirme ve <b>Yazdır</b> düğmesiyle gelir.</p>' +
    '<ul><li><b>Cari hesap ekstresi</b>: bir carinin devri, dönem hareketleri ve yürüyen bakiyesi; mutabakat için imzalı çıktı.</li>' +
    '<li><b>Kasa / banka ekstresi</b>: bir hesabın giriş ve çıkışları.</li>' +
    '<li><b>Stok ekstresi</b>: bir ürünün girişleri, çıkışları ve kalan miktarı.</li>' +
    '<li><b>Cari bakiye listesi</b>: bütün carilerin borç, alacak ve bakiyeleri; müşteri/tedarikçi ve yalnız bakiyeli süzgeçleriyle.</li>' +
    '<li><b>Stok durum ve değer</b>: eldeki miktarlar ve alış/satış fiyatıyla değerleri; yalnız kritik stok süzgeciyle.</li>' +
    '<li><b>KDV raporu</b>: yön ve orana göre matrah ve KDV, tevkifat, hesaplanan ve indirilecek KDV ile dönemin farkı.</li>' +
    '<li><b>Kâr / zarar</b>: ürün bazında net satış, ağırlıklı ortalama alış fiyatıyla maliyet ve kâr; gelir, gider ve hizmet alımlarıyla net kâr.</li>' +
    '<li><b>Satış analizi</b>: en çok satış yapılan 100 cari ve en çok satan 100 ürün.</li>' +
    '<li><b>Gün sonu raporu</b>: bugün kendi kestiğiniz belgeler ve aldığınız tahsilatlar.</li></ul>' +
    '<div class="ipucu">CSV dosyaları Türkçe Excel’in doğrudan açacağı biçimdedir: noktalı virgülle ayrılmış, ondalıklar virgüllü.</div>' },
  { id: 'hatirlatmalar', baslik: 'Hatırlatmalar ve notlar', govde:
    '<p>Üst çubuktaki <b>🔔</b> zil paneli gecikmiş, bugünkü ve yaklaşan hatırlatmalarınızı gruplar hâlinde gösterir; rozet bekleyen hatırlatma sayısıdır. ' +
    'Program vadesi gelen çekleri, açık faturaları ve kritik stokları da kendiliğinden hatırlatır.</p>' +
    '<p>Bir hatırlatma tamamlanabilir, birkaç gün ertelenebilir ya da silinebilir; tekrarlayan bir hatırlatma tamamlanınca bir sonraki tarihine geçer. ' +
    'Hatırlatmalar size özel ya da herkesle paylaşılan olabilir. <b>Notlar</b> sekmesi size özel kısa notlar içindir; önemli notları sabitleyebilirsiniz.</p>' },
  { id: 'sohbet', baslik: 'Sohbet', govde:
    '<p><b>💬</b> düğmesi bilgisayarlar arası sohbeti açar: solda kişiler (çevrim içi olanlar yeşil noktayla) ve herkese açık genel oda, sağda konuşma. ' +
    'Okunmamış iletiler kişinin yanında sayıyla, yeni iletiler bildirim, ses ve pencere başlığında yanıp sönmeyle duyurulur. Karşı tarafın okuduğu iletiler işaretlenir.</p>' },
  { id: 'ayarlar', baslik: 'Ayarlar, kullanıcılar ve roller', govde:
    '<p><b>Ayarlar</b> sayfasının sekmeleri: Firmalar, Kullanıcılar, Yedekler, Masaüstü ve Görünüm. Kullanıcılar, Yedekler ve Masaüstü yalnızca yöneticiye açıktır.</p>' +
    '<ul><li><b>Yönetici</b>: her şeyi görür ve değiştirir; kullanıcıları, yedekleri ve masaüstü ayarlarını yönetir, kayıt silebilir.</li>' +
    '<li><b>Kullanıcı</b>: günlük işleri yapar; silme ve ayar yetkisi yoktur.</li>' +
    '<li><b>Satış / Kasiyer</b>: satış ekranını, hızlı satışı, satış faturalarını, tahsilatları ve kendi gün sonu raporunu görür; alış fiyatlarını görmez.</li></ul>' +
    '<p><b>Masaüstü</b> sekmesinde programın kendi penceresinde açılması, bilgisayar açılınca kendiliğinden başlaması ve güncelleme denetimi bulunur. ' +
    'Yeni bir sürüm çıktığında yöneticiler üst çubuğun altında bir şerit görür; şeritteki <b>Yenilikler</b> neyin değiştiğini gösterir.</p>' +
    '<p><b>Görünüm</b> sekmesinde açık ya da koyu tema seçilir; seçim bu bilgisayar için saklanır. Üst çubuktaki ◐ düğmesi de temayı değiştirir.</p>' },
  { id: 'yedekler', baslik: 'Yedekler ve geri yükleme', govde:
    '<p>Program verilerinizi kendiliğinden yedekler: her açılışta, günde bir ya da haftada bir. Son 7 günün, 4 haftanın ve 12 ayın yedeği saklanır. ' +
    '<b>Ayarlar › Yedekler</b> sekmesinde son yedeğin zamanı, yedek klasörü ve alınan bütün yedekler listelenir.</p>' +
    '<ul><li><b>Şimdi yedekle</b> hemen bir yedek alır.</li>' +
    '<li><b>İkinci yedek konumu</b>: her yedek ayrıca OneDrive, Google Drive ya da seçtiğiniz bir klasöre (USB bellek, ikinci disk) kopyalanır. Bilgisayarınız bozulsa da verileriniz kaybolmaz.</li>' +
    '<li><b>Yedeği bilgisayarıma indir</b> o anki verilerin bir kopyasını indirir.</li>' +
    '<li><b>Geri yükle</b>: listedeki bir yedekten ya da <b>Dosyadan geri yükle</b> ile bilgisayarınızdaki bir yedek dosyasından yapılır.</li></ul>' +
    '<div class="uyari">Geri yükleme şu anki bütün verileri yedekteki verilerle değiştirir. Öncesinde şu anki verilerin bir kopyası “Geri yükleme öncesi” olarak saklanır; ' +
    'yanlışlıkla geri yüklediyseniz o kopyadan geri dönebilirsiniz. Geri yüklemeden sonra yeniden giriş yapılır.</div>' },
  { id: 'kasiyer', baslik: 'Kasiyer ekranı', govde:
    '<p>Satış / Kasiyer rolündeki kullanıcı açılışta <b>Satış Ekranı</b>nı görür: hızlı satış, satış faturası, tahsilat, cariler ve stoklar için büyük düğmeler; ' +
    'altında bugünkü satışları, kestiği fatura sayısı, aldığı tahsilatlar ve günün belgeleri. <b>Gün Sonu Raporu</b> vardiya sonunda yazdırılır.</p>' },
  { id: 'sorular', baslik: 'Sık sorulanlar', govde:
    '<p><b>Diğer bilgisayarlardan nasıl bağlanırım?</b> Program ağdan erişime açık başlatıldığında, bilgisayarın ağ adresini aynı ağdaki bir tarayıcıya yazmanız yeterlidir.</p>' +
    '<p><b>Şifremi unuttum.</b> Yöneticiniz <b>Ayarlar › Kullanıcılar</b> bölümünden yeni bir şifre verebilir. Kendi şifrenizi sağ üstteki adınızdan <b>Şifre Değiştir</b> ile değiştirirsiniz.</p>' +
    '<p><b>Bir faturayı yanlış kestim.</b> Faturayı açıp düzeltin ya da iptal edin; iptal edilen fatura bakiyeleri ve stoğu etkilemez ama kayıtlarda görünür kalır.</p>' +
    '<p><b>Oturumum kapandı.</b> Uzun süre işlem yapılmazsa ya da yedek geri yüklenirse oturum kapanır; yeniden giriş yapmanız yeterlidir, kayıtlarınız yerindedir.</p>' }
];

// Kılavuz sayfası: solda içindekiler ve arama, sağda bölümler.
function sayfaKilavuz(kap, p) {
  baslik('Kullanım Kılavuzu');
  kap.innerHTML = '<div class="kilavuz"><nav class="kl-icindekiler"><input type="search" class="kl-ara" placeholder="Kılavuzda ara…" aria-label="Kılavuzda ara">' +
    '<ol>' + KILAVUZ.map(function (b) { return '<li><a href="#/kilavuz/' + esc(b.id) + '" data-bolum="' + esc(b.id) + '">' + esc(b.baslik) + '</a></li>'; }).join('') + '</ol></nav>' +
    '<div class="kl-govde">' + KILAVUZ.map(function (b) {
      return '<section class="kart kl-bolum" id="kl-' + esc(b.id) + '"><div class="kart-govde"><h2>' + esc(b.baslik) + '</h2>' + b.govde + '</div></section>';
    }).join('') + '<div class="bos kl-bos" hidden>Aradığınız sözcük kılavuzda geçmiyor.</div></div></div>';
  var secili = p && p.bolum ? $('#kl-' + CSS.escape(p.bolum), kap) : null;
  $$('.kl-icindekiler a', kap).forEach(function (a) { a.classList.toggle('aktif', !!(p && a.dataset.bolum === p.bolum)); });
  if (secili) setTimeout(function () { secili.scrollIntoView({ block: 'start' }); }, 0);
  var ara = $('.kl-ara', kap);
  ara.addEventListener('input', function () {
    var q = trlow(ara.value.trim());
    var gorunen = 0;
    KILAVUZ.forEach(function (b) {
      var s = $('#kl-' + CSS.escape(b.id), kap);
      var uyar = !q || trlow(s.textContent).indexOf(q) >= 0;
      s.hidden = !uyar;
      $('.kl-icindekiler a[data-bolum="' + b.id + '"]', kap).parentNode.hidden = !uyar;
      if (uyar) gorunen++;
    });
    $('.kl-bos', kap).hidden = gorunen > 0;
  });
}

sayfaKaydet('kilavuz', sayfaKilavuz);
