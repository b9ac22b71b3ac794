# The Brotli decoder, from the system on Linux or from the cross prefix for Windows builds.
find_path(BROTLI_INCLUDE_DIR brotli/decode.h REQUIRED)
find_library(BROTLI_DEC_LIBRARY NAMES brotlidec-static brotlidec REQUIRED)
find_library(BROTLI_COMMON_LIBRARY NAMES brotlicommon-static brotlicommon REQUIRED)
add_library(zentrivo_brotli_dec INTERFACE)
target_include_directories(zentrivo_brotli_dec SYSTEM INTERFACE ${BROTLI_INCLUDE_DIR})
target_link_libraries(zentrivo_brotli_dec INTERFACE ${BROTLI_DEC_LIBRARY} ${BROTLI_COMMON_LIBRARY})
