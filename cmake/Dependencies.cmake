# Third-party libraries, all from Debian 12 packages (scripts/install-deps installs them).
# Each becomes an imported target that folders link by name.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
  return()
endif()
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

find_package(nlohmann_json 3.10 CONFIG REQUIRED)
find_package(pugixml REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(SQLite3 REQUIRED)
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

if(VELMORA_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VELMORA_BENCH)
  find_package(benchmark REQUIRED)
endif()
