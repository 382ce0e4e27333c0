#!/usr/bin/env bash
# Usage: program_denetimi.sh <polvarine.exe> <wine>
# Starts the Windows program under wine on a free loopback port with a fresh
# data folder whose name is beyond ASCII, waits for its status route, then
# starts a second copy on the same port: that one must report the running
# copy and end by itself, without opening the database or binding a port.
set -uo pipefail
exe=$1; wine=$2
klasor=$(mktemp -d)
ilk=""
temizle() {
  if [ -n "$ilk" ]; then kill "$ilk" 2>/dev/null; wait "$ilk" 2>/dev/null; fi
  rm -rf "$klasor"
}
trap temizle EXIT
hata() { echo "HATA: $*" >&2; for f in "$klasor"/*.txt; do echo "--- $f"; cat "$f"; done >&2; exit 1; }

# A port nobody listens on.
for _ in $(seq 1 50); do
  port=$((20000 + RANDOM % 40000))
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
done

veri="$klasor/Veri Ğüşİ"
"$wine" "$exe" --port "$port" --veri "$veri/halvoren.db" --tarayici-acma >"$klasor/ilk.txt" 2>&1 &
ilk=$!
durum=""
for _ in $(seq 1 200); do
  if durum=$(curl -s -D "$klasor/baslik.txt" --max-time 2 "http://127.0.0.1:$port/api/durum"); then
    [ -n "$durum" ] && break
  fi
  kill -0 "$ilk" 2>/dev/null || hata "program erken bitti"
  sleep 0.1
done
[ -n "$durum" ] || hata "durum yolu 20 saniyede yanıt vermedi"
grep -q '"surum": *"1\.0\.0"' <<<"$durum" || hata "beklenmeyen durum yanıtı: $durum"
grep -qi '^Server: Polvarine/1\.0\.0' "$klasor/baslik.txt" || hata "Server başlığı yok"
[ -f "$veri/halvoren.db" ] || hata "veritabanı dosyası yapılmadı"
[ "$(ls "$klasor" | grep -vc '\.txt$')" -eq 1 ] || hata "veri klasörünün yanında başka klasör var: $(ls "$klasor")"
grep -q "Veri  : .*Veri Ğüşİ" "$klasor/ilk.txt" || hata "veri yolu adıyla yazılmadı"

# The second copy finds the first and ends on its own (0), within its probe.
timeout 60 "$wine" "$exe" --port "$port" --veri "$klasor/ikinci/halvoren.db" --tarayici-acma >"$klasor/ikinci.txt" 2>&1
kod=$?
[ "$kod" -eq 0 ] || hata "ikinci kopyanın çıkış kodu $kod"
grep -q "Polvarine zaten çalışıyor (http://127.0.0.1:$port). Panel açılıyor..." "$klasor/ikinci.txt" ||
  hata "ikinci kopya çalışan kopyayı bildirmedi"
[ ! -e "$klasor/ikinci" ] || hata "ikinci kopya veri klasörü açtı"
kill -0 "$ilk" 2>/dev/null || hata "ilk kopya ikinci başlatmada bitti"
curl -sf --max-time 2 "http://127.0.0.1:$port/api/durum" >/dev/null || hata "ilk kopya artık yanıt vermiyor"
echo "Windows programı: başladı, yanıt verdi, ikinci kopya çalışanı buldu."
