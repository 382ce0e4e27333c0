# Writes the front-end's label tables (etiketler.js) from the one list the
# program compiles in (src/storage/etiketler.inc); run at build time as
#   cmake -DGIRDI=<etiketler.inc> -DCIKTI=<etiketler.js> -P etiketler.cmake
# A script of CMake itself, so that a cross build runs no program of its own.
# Every entry line must parse: a line that starts like one and does not is
# an error, not a label silently left out.
cmake_policy(VERSION 3.25)
file(STRINGS "${GIRDI}" _satirlar ENCODING UTF-8)
set(_q "\"([^\"\\\\]*)\"")
set(_belge_sira)
set(_fin)
set(_stok)
foreach(s IN LISTS _satirlar)
  if(s MATCHES "^PV_BELGE_ETIKETI\\(${_q}, ${_q}, ${_q}\\)$")
    set(_tur "${CMAKE_MATCH_1}")
    if(NOT _tur IN_LIST _belge_sira)
      list(APPEND _belge_sira "${_tur}")
      set(_belge_${_tur})
    endif()
    list(APPEND _belge_${_tur} "\"${CMAKE_MATCH_2}\": \"${CMAKE_MATCH_3}\"")
  elseif(s MATCHES "^PV_FIN_ETIKETI\\(${_q}, ${_q}\\)$")
    list(APPEND _fin "\"${CMAKE_MATCH_1}\": \"${CMAKE_MATCH_2}\"")
  elseif(s MATCHES "^PV_STOK_HAR_ETIKETI\\(${_q}, ${_q}\\)$")
    list(APPEND _stok "\"${CMAKE_MATCH_1}\": \"${CMAKE_MATCH_2}\"")
  elseif(s MATCHES "^PV_[A-Z_]+_ETIKETI\\(")
    message(FATAL_ERROR "${GIRDI}: okunamayan etiket satırı: ${s}")
  endif()
endforeach()
if(NOT _belge_sira OR NOT _fin OR NOT _stok)
  message(FATAL_ERROR "${GIRDI}: etiket tablolarından biri boş")
endif()

set(_belge)
foreach(t IN LISTS _belge_sira)
  list(JOIN _belge_${t} ", " _yonler)
  list(APPEND _belge "\"${t}\": {${_yonler}}")
endforeach()
list(JOIN _belge ", " _belge)
list(JOIN _fin ", " _fin)
list(JOIN _stok ", " _stok)

set(_js "/* Polvarine — belge, para hareketi ve stok hareketi etiketleri, sunucunun
 * görünümlerindeki sırayla. Üretilen dosya: tek tanımı
 * src/storage/etiketler.inc, programın da derlediği liste; derleme
 * src/web/etiketler.cmake ile yazar, elle değiştirilmez. */
// Belge türü -> yön -> etiket (\"Satış Faturası\").
var BELGE_ETIKET = {${_belge}};
// Para hareketi türü -> etiket.
var FIN_ETIKET = {${_fin}};
// Stok hareketi türü -> etiket.
var STOK_HAR_ETIKET = {${_stok}};
")
# Written only when it changed, so that what depends on it is not rebuilt.
file(WRITE "${CIKTI}.yeni" "${_js}")
file(COPY_FILE "${CIKTI}.yeni" "${CIKTI}" ONLY_IF_DIFFERENT)
file(REMOVE "${CIKTI}.yeni")
