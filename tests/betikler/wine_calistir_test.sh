#!/usr/bin/env bash
# Usage: wine_calistir_test.sh <betikler/wine_calistir.sh>
# The wine wrapper with a fake wine whose "programs" behave as the table
# says: a start that ended at once with an error and printed nothing is
# tried once more and reported; a program that ran keeps its status, a
# failure included; output and arguments pass through unchanged; a process
# that the program leaves behind does not keep the wrapper waiting.
set -uo pipefail
sarmalayici=$1
klasor=$(mktemp -d)
trap 'rm -rf "$klasor"' EXIT

# The fake wine: counts its runs of each program, then acts by its name.
cat >"$klasor/wine" <<'SAHTE'
#!/usr/bin/env bash
program=$1; shift
sayac="$SAYAC_KLASORU/$program"
n=$(( $(cat "$sayac" 2>/dev/null || echo 0) + 1 ))
echo "$n" >"$sayac"
case "$program" in
  basarili) echo "çıktı: $*"; echo "uyarı" >&2; exit 0 ;;
  sessiz_bir_kez) [ "$n" -eq 1 ] && exit 1; echo "ikinci denemede çalıştı"; exit 0 ;;
  hep_sessiz) exit 3 ;;
  calisip_basarisiz) echo "[  FAILED  ] Deneme"; exit 1 ;;
  yalniz_hata) echo "hata çıktısı" >&2; exit 2 ;;
  sessiz_basarili) exit 0 ;;
  # Leaves a process behind that holds its output, as wine's services do.
  iz_birakan) sleep 8 & echo "bitti"; exit 0 ;;
esac
exit 99
SAHTE
chmod +x "$klasor/wine"

hatalar=0
# program, expected status, expected runs, retry reported (1/0)
while read -r program beklenen kez bildirim; do
  sayaclar="$klasor/sayac_$program"; mkdir -p "$sayaclar"
  kayit="$klasor/kayit_$program"
  SAYAC_KLASORU="$sayaclar" PV_WINE_YINELEME_KAYDI="$kayit" \
    bash "$sarmalayici" "$klasor/wine" "$program" "iki kelime" ikinci >"$klasor/out" 2>"$klasor/err"
  durum=$?
  calisma=$(cat "$sayaclar/$program" 2>/dev/null || echo 0)
  bildirildi=0
  grep -q "wine_calistir: $program başlamadı" "$klasor/err" && bildirildi=1
  kayitta=0
  [ -s "$kayit" ] && grep -q "$program başlamadı" "$kayit" && kayitta=1
  if [ "$durum" != "$beklenen" ] || [ "$calisma" != "$kez" ] || [ "$bildirildi" != "$bildirim" ] ||
     [ "$kayitta" != "$bildirim" ]; then
    echo "HATA: $program: durum $durum (beklenen $beklenen), $calisma çalışma (beklenen $kez)," \
         "bildirim $bildirildi/$kayitta (beklenen $bildirim)" >&2
    sed 's/^/  err: /' "$klasor/err" >&2
    hatalar=$((hatalar + 1))
  fi
done <<'TABLO'
basarili 0 1 0
sessiz_bir_kez 0 2 1
hep_sessiz 3 2 1
calisip_basarisiz 1 1 0
yalniz_hata 2 1 0
sessiz_basarili 0 1 0
TABLO

# Standard output and standard error stay apart, arguments as given.
SAYAC_KLASORU="$klasor" bash "$sarmalayici" "$klasor/wine" basarili "iki kelime" ikinci >"$klasor/out" 2>"$klasor/err"
[ "$(cat "$klasor/out")" = "çıktı: iki kelime ikinci" ] || { echo "HATA: standart çıktı: $(cat "$klasor/out")" >&2; hatalar=$((hatalar + 1)); }
[ "$(cat "$klasor/err")" = "uyarı" ] || { echo "HATA: standart hata: $(cat "$klasor/err")" >&2; hatalar=$((hatalar + 1)); }
SAYAC_KLASORU="$klasor" bash "$sarmalayici" "$klasor/wine" sessiz_bir_kez >"$klasor/out" 2>"$klasor/err"
[ "$(cat "$klasor/out")" = "ikinci denemede çalıştı" ] || { echo "HATA: yinelemenin çıktısı: $(cat "$klasor/out")" >&2; hatalar=$((hatalar + 1)); }

# A process left behind with the program's output does not hold the wrapper.
bas=$(date +%s%N)
SAYAC_KLASORU="$klasor" timeout 20 bash "$sarmalayici" "$klasor/wine" iz_birakan >"$klasor/out" 2>"$klasor/err"
durum=$?
sure_ms=$(( ($(date +%s%N) - bas) / 1000000 ))
if [ "$durum" -ne 0 ] || [ "$sure_ms" -ge 4000 ] || [ "$(cat "$klasor/out")" != "bitti" ]; then
  echo "HATA: arkada süreç bırakan program: durum $durum, $sure_ms ms, çıktı $(cat "$klasor/out")" >&2
  hatalar=$((hatalar + 1))
fi

[ "$hatalar" -eq 0 ] && echo "wine_calistir: tamam"
exit $(( hatalar > 0 ))
