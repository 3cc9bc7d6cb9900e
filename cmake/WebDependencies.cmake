# The browser build's libraries: each was built by scripts/web with emscripten from Debian's source
# package into its own prefix (VELMORA_WEB_PREFIXES, a list). They become the same imported
# targets the desktop build takes from the system, so no folder's CMakeLists.txt changes.
# Header-only libraries (GLM, nlohmann-json, Boost, CLI11) are Debian's headers as they are; stb's are
# its source package's, with the implementations Debian's libstb compiles.

set(VELMORA_WEB_PREFIXES "" CACHE STRING "Prefixes of the libraries built for the browser")

function(velmora_web_library target header)
  cmake_parse_arguments(ARG "" "INCLUDE_SUFFIX" "LIBS" ${ARGN})
  find_path(${target}_INCLUDE ${header} PATHS ${VELMORA_WEB_PREFIXES} PATH_SUFFIXES include
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ${target}_INCLUDE)
    message(FATAL_ERROR "${header} not found in VELMORA_WEB_PREFIXES (run scripts/web)")
  endif()
  set(libraries "")
  foreach(lib IN LISTS ARG_LIBS)
    find_library(${target}_${lib} NAMES ${lib} PATHS ${VELMORA_WEB_PREFIXES} PATH_SUFFIXES lib
                 NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT ${target}_${lib})
      message(FATAL_ERROR "lib${lib}.a not found in VELMORA_WEB_PREFIXES (run scripts/web)")
    endif()
    list(APPEND libraries ${${target}_${lib}})
  endforeach()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${${target}_INCLUDE}${ARG_INCLUDE_SUFFIX}"
    INTERFACE_LINK_LIBRARIES "${libraries}")
endfunction()

velmora_web_library(SDL2::SDL2 SDL2/SDL.h INCLUDE_SUFFIX /SDL2 LIBS SDL2)
velmora_web_library(velmora::bullet btBulletDynamicsCommon.h LIBS BulletDynamics BulletCollision LinearMath)
velmora_web_library(ZLIB::ZLIB zlib.h LIBS z)
velmora_web_library(pugixml::pugixml pugixml.hpp LIBS pugixml)
velmora_web_library(PkgConfig::PCRE2 pcre2.h LIBS pcre2-8)
velmora_web_library(OpenSSL::Crypto openssl/evp.h LIBS crypto)
velmora_web_library(PkgConfig::GMP gmpxx.h LIBS gmpxx gmp)
velmora_web_library(SQLite::SQLite3 sqlite3.h LIBS sqlite3)
velmora_web_library(PkgConfig::STB stb/stb_image.h INCLUDE_SUFFIX /stb LIBS stb)
velmora_web_library(PkgConfig::IMGUI imgui/imgui.h INCLUDE_SUFFIX /imgui LIBS imgui)

# Debian's header-only libraries, seen through a folder of links so that nothing else of
# /usr/include (the host's C library) reaches the browser build.
set(web_headers ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${web_headers})
foreach(dir glm nlohmann boost CLI)
  if(NOT EXISTS ${web_headers}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${web_headers}/${dir} SYMBOLIC)
  endif()
endforeach()
foreach(target glm::glm nlohmann_json::nlohmann_json Boost::headers CLI11::CLI11)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${web_headers})
endforeach()
add_library(PkgConfig::EPOXY INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::EPOXY PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${CMAKE_CURRENT_LIST_DIR}/web)
# No threads in the browser build (they would need the page's cross-origin isolation headers).
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# What emscripten 3.1.6's libc++ lacks of C++20: floating-point charconv and atomic shared_ptr
# (a header forced into every C++ file), and <coroutine> (only the coroutines TS's).
string(APPEND CMAKE_CXX_FLAGS " -include ${CMAKE_CURRENT_LIST_DIR}/web/libcxx_gaps.h")
include_directories(BEFORE SYSTEM ${CMAKE_CURRENT_LIST_DIR}/web/include)
string(APPEND CMAKE_CXX_FLAGS " -Wno-deprecated-experimental-coroutine")
