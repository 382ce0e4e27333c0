// EAN-13 ve EAN-8 için kodlamadan bağımsız bir çözücü: barkodun çizgilerini
// (modül dizisi) standardın tablolarıyla basamaklara çevirir; testler çizilen
// barkodu bununla okur ve kontrol basamağını kendileri hesaplar.
const L = ['0001101', '0011001', '0010011', '0111101', '0100011', '0110001', '0101111', '0111011', '0110111', '0001011'];
const G = L.map((k) => [...k].reverse().map((b) => (b === '1' ? '0' : '1')).join(''));
const R = L.map((k) => [...k].map((b) => (b === '1' ? '0' : '1')).join(''));
const ILK = ['LLLLLL', 'LLGLGG', 'LLGGLG', 'LLGGGL', 'LGLLGG', 'LGGLLG', 'LGGGLL', 'LGLGLG', 'LGLGGL', 'LGGLGL'];

// Basamakların (kontrol basamağı hariç) ağırlıklı toplamından kontrol basamağı:
// sağdan başlayarak 3, 1, 3, ... ağırlıklı.
export function kontrolBasamagi(govde) {
  const t = [...govde].reverse().reduce((s, d, i) => s + Number(d) * (i % 2 ? 1 : 3), 0);
  return (10 - (t % 10)) % 10;
}

// 95 (EAN-13) ya da 67 (EAN-8) modüllük diziden basamaklar; korumalar ya da
// desenler tutmazsa hata.
export function eanCoz(bit) {
  const sekiz = bit.length === 67;
  if (!sekiz && bit.length !== 95) throw new Error('EAN 95 ya da 67 modül olmalı: ' + bit.length);
  const yarim = sekiz ? 4 : 6, orta = 3 + yarim * 7;
  if (bit.slice(0, 3) !== '101' || bit.slice(orta, orta + 5) !== '01010' || bit.slice(-3) !== '101') throw new Error('koruma çizgileri yanlış: ' + bit);
  let desen = '', sol = '', sag = '';
  for (let i = 0; i < yarim; i++) {
    const p = bit.slice(3 + i * 7, 10 + i * 7);
    if (L.includes(p)) { desen += 'L'; sol += L.indexOf(p); } else if (!sekiz && G.includes(p)) { desen += 'G'; sol += G.indexOf(p); } else throw new Error('sol yarıda çözülemeyen desen ' + p);
  }
  for (let i = 0; i < yarim; i++) {
    const p = bit.slice(orta + 5 + i * 7, orta + 12 + i * 7);
    if (!R.includes(p)) throw new Error('sağ yarıda çözülemeyen desen ' + p);
    sag += R.indexOf(p);
  }
  if (sekiz) return sol + sag;
  if (!ILK.includes(desen)) throw new Error('ilk basamağın deseni yok: ' + desen);
  return ILK.indexOf(desen) + sol + sag;
}

// Bir barkod SVG'sinin siyah dikdörtgenlerinden ([x, genişlik] çiftleri) modül dizisi.
export function modullar(dikdortgenler, uzunluk) {
  const m = Math.min(...dikdortgenler.map((r) => r[1])), bas = Math.min(...dikdortgenler.map((r) => r[0]));
  const bit = Array(uzunluk).fill('0');
  for (const [x, w] of dikdortgenler) for (let k = 0; k < Math.round(w / m); k++) bit[Math.round((x - bas) / m) + k] = '1';
  return bit.join('');
}
