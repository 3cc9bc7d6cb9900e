# Third-party libraries, all from Debian 12 packages (scripts/install-deps installs them).
# Each becomes an imported target that folders link by name.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
  return()
endif()
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

find_package(nlohmann_json 3.10 CONFIG REQUIRED)
# The argument parser (platform/args), header-only.
find_package(CLI11 2.1 CONFIG REQUIRED)
find_package(pugixml REQUIRED)
# pugixml's and stb's archives too, for the same reason (stb's shared library alone cost about
# 0.5 ms of every start).
if(TARGET pugixml::static)
  set_property(TARGET pugixml::pugixml PROPERTY INTERFACE_LINK_LIBRARIES pugixml::static)
endif()
find_package(ZLIB REQUIRED)
# libcrypto and SQLite linked in whole: as shared libraries they were most of the dynamic loader's
# symbol lookups at start-up (libcrypto alone about 4,000 symbol and 17,000 relative relocations,
# for the few block functions the save uses), and the game starts on every run.
# Looked up under names of our own, so that a build folder configured before keeps no cached path
# to the shared ones.
find_library(VELMORA_CRYPTO_ARCHIVE NAMES libcrypto.a)
find_library(VELMORA_SQLITE3_ARCHIVE NAMES libsqlite3.a)
if(VELMORA_CRYPTO_ARCHIVE)
  set(OPENSSL_USE_STATIC_LIBS TRUE)
  set(OPENSSL_CRYPTO_LIBRARY ${VELMORA_CRYPTO_ARCHIVE} CACHE FILEPATH "libcrypto" FORCE)
endif()
if(VELMORA_SQLITE3_ARCHIVE)
  set(SQLite3_LIBRARY ${VELMORA_SQLITE3_ARCHIVE} CACHE FILEPATH "SQLite" FORCE)
endif()
find_package(OpenSSL REQUIRED)
find_package(SQLite3 REQUIRED)
if(SQLite3_LIBRARY MATCHES "[.]a$")
  set_property(TARGET SQLite::SQLite3 APPEND PROPERTY INTERFACE_LINK_LIBRARIES Threads::Threads
    ${CMAKE_DL_LIBS} m)
endif()
find_package(Boost CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
pkg_check_modules(GMP REQUIRED IMPORTED_TARGET gmpxx gmp)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)

find_package(Bullet REQUIRED)
# Bullet through one interface target (its CMake module gives only variables).
add_library(velmora_bullet INTERFACE)
target_include_directories(velmora_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(velmora_bullet INTERFACE ${BULLET_LIBRARIES})
add_library(velmora::bullet ALIAS velmora_bullet)


find_package(SDL2 CONFIG REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
find_library(VELMORA_STB_ARCHIVE NAMES libstb.a)
if(VELMORA_STB_ARCHIVE)
  # Dear ImGui's package names stb's shared library too.
  foreach(target PkgConfig::STB PkgConfig::IMGUI)
    get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
    list(TRANSFORM links REPLACE ".*/libstb[.]so$" "${VELMORA_STB_ARCHIVE}")
    set_property(TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES ${links} m)
  endforeach()
endif()

if(VELMORA_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VELMORA_BENCH)
  find_package(benchmark REQUIRED)
endif()
