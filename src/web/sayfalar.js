/* Polvarine — uygulamanın sayfaları.
 * Her sayfa işlevi sayfaX(kap, p) biçimindedir: kap içerik alanı (#icerik,
 * boşaltılmış), p yol parametreleri ve p.q adresin sorgu değerleridir.
 */
'use strict';

/* ---------- Roller ---------- */

var ROL_AD = { yonetici: 'Yönetici', kullanici: 'Kullanıcı', kasiyer: 'Satış / Kasiyer' };
// Oturumdaki kullanıcı yönetici mi?
function yonetici() { return !!(S.kul && S.kul.rol === 'yonetici'); }
// Oturumdaki kullanıcı kasiyer mi?
function kasiyer() { return !!(S.kul && S.kul.rol === 'kasiyer'); }
// Bu belge yönü oturumdaki kullanıcıya açık mı? (kasiyer yalnızca satış ve satış iadesi)
function yonIzinli(yon) { return !kasiyer() || yon === 'satis' || yon === 'satis_iade'; }

/* ---------- Ayarlar ---------- */
