/* Polvarine — kullanım kılavuzu. İçerik tablosu KILAVUZ ve sayfası
 * sayfaKilavuz kılavuz yazıldığında buraya gelir; o zamana dek kılavuz
 * bağlantısı menüde gösterilmez. */
'use strict';

// Bölümler: [{id, baslik, govde (güvenli HTML)}]
var KILAVUZ = [];
