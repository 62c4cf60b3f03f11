# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix
# threads variant of g++, which has std::thread and std::mutex).
#
# TALUVERN_WINDOWS_PREFIX names the folder with the libraries built for
# Windows (windows/build-deps.sh); it is kept in the cache, so CMake's own
# re-runs during a build see it too.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw_triple x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)
set(CMAKE_ASM_COMPILER ${mingw_triple}-gcc-posix)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TALUVERN_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
if(TALUVERN_WINDOWS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${TALUVERN_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must see only the Windows libraries, never the host's (.pc files
# of X11 and the like).  Set here, not on the command line, so that CMake's
# re-runs during a build have it as well.
set(pkg_config_dirs /usr/${mingw_triple}/lib/pkgconfig)
if(TALUVERN_WINDOWS_PREFIX)
  list(PREPEND pkg_config_dirs ${TALUVERN_WINDOWS_PREFIX}/lib/pkgconfig)
endif()
string(REPLACE ";" ":" pkg_config_dirs "${pkg_config_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${pkg_config_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# Every library is linked statically: pkg-config names the dependencies of
# a static library (Libs.private), and zlib is Debian's libz.a for MinGW, not
# its DLL.
set(PKG_CONFIG_ARGN --static CACHE STRING "Arguments to pkg-config")
set(ZLIB_USE_STATIC_LIBS ON)
