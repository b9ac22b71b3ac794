# Cross build for 64-bit Windows with Debian's mingw-w64 (posix thread model) on Linux.
# Tests and host-side checks run the produced .exe files through Wine.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZENTRIVO_MINGW_TRIPLE x86_64-w64-mingw32)
# The posix flavour gives std::thread, std::mutex and std::condition_variable.
set(CMAKE_C_COMPILER ${ZENTRIVO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZENTRIVO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZENTRIVO_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${ZENTRIVO_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZENTRIVO_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# The third-party libraries built for the target (Brotli's decoder, GoogleTest) live in a prefix
# made by scripts/windows/build-deps.sh. The location is derived from this file so that it is the
# same in every try_compile project CMake spawns.
get_filename_component(_zentrivo_repo_root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
if(DEFINED ENV{ZENTRIVO_WINDOWS_DEPS})
    set(ZENTRIVO_WINDOWS_DEPS "$ENV{ZENTRIVO_WINDOWS_DEPS}")
else()
    set(ZENTRIVO_WINDOWS_DEPS "${_zentrivo_repo_root}/build/windows-deps")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${ZENTRIVO_MINGW_TRIPLE} "${ZENTRIVO_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Header-only libraries (nlohmann/json) come from the host through a private folder of symlinks.
# Adding /usr/include itself would pull glibc's headers into a Windows build.
set(_zentrivo_header_only "${ZENTRIVO_WINDOWS_DEPS}/header-only")
set(CMAKE_C_FLAGS_INIT "-isystem ${_zentrivo_header_only}")
set(CMAKE_CXX_FLAGS_INIT "-isystem ${_zentrivo_header_only}")

# Without -static the executables need libgcc, libstdc++ and winpthread DLLs at run time, and
# Wine ends them silently with status 53. The GUI program adds -municode itself (its entry point is
# wWinMain); test executables keep GoogleTest's narrow main.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(ZENTRIVO_UNICODE_ENTRY_FLAG "-municode")

# Tests and tools built for the target run through Wine. The environment (WINEPREFIX, WINEDEBUG,
# WINEDLLOVERRIDES, DISPLAY) is set by the script that runs ctest.
find_program(ZENTRIVO_WINE_RUNNER NAMES wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${ZENTRIVO_WINE_RUNNER}")
