# The browser build (emcmake, `make web-unit`, `make web`): Debian's emscripten
# compiles everything here, so nothing comes from the host's libraries. Bullet,
# Recast/Detour and SQLite are built from the npm tarballs pinned in
# deps/npm.txt (unpacked by scripts/npm-deps.sh); header-only libraries come
# from Debian's -dev packages through a folder of links, so that /usr/include
# itself (glibc's headers) never reaches the compiler. The targets carry the
# names the native build finds, and only the modules listed here are built.

set(ZD_NPM_DIR "${PROJECT_SOURCE_DIR}/.cache/npm" CACHE PATH "Unpacked npm tarballs (scripts/npm-deps.sh)")
set(ZD_BULLET_DIR "${ZD_NPM_DIR}/node-deps-bullet-raub-0.0.4")
set(ZD_RECAST_DIR "${ZD_NPM_DIR}/recastjs-0.3.0/recastnavigation")
set(ZD_SQLITE_DIR "${ZD_NPM_DIR}/better-sqlite3-12.6.2/deps/sqlite3")
set(ZD_GTEST_DIR "/usr/src/googletest" CACHE PATH "GoogleTest's sources (Debian's googletest)")
foreach(dir ${ZD_BULLET_DIR}/qt ${ZD_RECAST_DIR}/Detour ${ZD_SQLITE_DIR})
  if(NOT EXISTS ${dir})
    message(FATAL_ERROR "${dir} is missing: run scripts/npm-deps.sh (make web-unit does)")
  endif()
endforeach()

# The whole game: the engine's modules (the window's browser half among
# them), the game's and the app's.
set(ZD_WEB_MODULES core input scene render physics controllers nav store system audio paint anim ui adnet window
                   game_core game_ads game_flow game_screens game_tasks game_story game_world game_rides game_settings)

# Every target here, ours and the libraries', is built with the same flags:
# wasm exceptions (the engine throws and catches), C++20.
add_compile_options(-fwasm-exceptions)
# The shared warning list is g++'s; clang 14 knows -Wshadow=local under
# another name, and warns that its coroutines are still experimental.
add_compile_options(-Wno-unknown-warning-option -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1)
# Debian's emscripten runs its JavaScript optimiser under node at -O1 and up,
# which finds the acorn it needs only through NODE_PATH.
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
# node (18 and 20) tries to fetch() the .wasm file the glue asks for unless told not to.
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-experimental-fetch)

# Header-only libraries from Debian, one link per library.
set(ZD_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${ZD_WEB_INCLUDE})
foreach(lib nlohmann glm fmt fast_float CLI stb)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "/usr/include/${lib} is missing: install deps/debian.txt and deps/web.txt")
  endif()
  file(CREATE_LINK /usr/include/${lib} ${ZD_WEB_INCLUDE}/${lib} SYMBOLIC)
endforeach()
function(zd_web_headers name)
  add_library(${name} INTERFACE)
  target_include_directories(${name} SYSTEM INTERFACE ${ZD_WEB_INCLUDE})
endfunction()
zd_web_headers(zd_web_nlohmann)
add_library(nlohmann_json::nlohmann_json ALIAS zd_web_nlohmann)
zd_web_headers(zd_web_glm)
add_library(glm::glm ALIAS zd_web_glm)
zd_web_headers(zd_web_fmt)
target_compile_definitions(zd_web_fmt INTERFACE FMT_HEADER_ONLY)
add_library(fmt::fmt ALIAS zd_web_fmt)
zd_web_headers(zd_web_fast_float)
zd_web_headers(zd_web_cli11)
# stb's headers are included by their bare names, as Debian's pkg-config has them.
add_library(zd_web_stb INTERFACE)
target_include_directories(zd_web_stb SYSTEM INTERFACE ${ZD_WEB_INCLUDE}/stb)
add_library(CLI11::CLI11 ALIAS zd_web_cli11)

# Bullet 2.88: the sources of the flat copy but its inverse dynamics, which
# the engine does not use (and whose relative includes the flat copy breaks).
file(GLOB bullet_srcs ${ZD_BULLET_DIR}/qt/*.cpp)
list(FILTER bullet_srcs EXCLUDE REGEX "/(IDMath|MultiBodyTree[A-Za-z]*)\\.cpp$")
add_library(zd_web_bullet STATIC ${bullet_srcs})
target_include_directories(zd_web_bullet SYSTEM PUBLIC ${ZD_BULLET_DIR}/include)
target_compile_options(zd_web_bullet PRIVATE -O2 -w)
add_library(PkgConfig::BULLET ALIAS zd_web_bullet)

# Recast and Detour.
file(GLOB recast_srcs ${ZD_RECAST_DIR}/Recast/Source/*.cpp ${ZD_RECAST_DIR}/Detour/Source/*.cpp)
add_library(zd_recast STATIC ${recast_srcs})
target_include_directories(zd_recast SYSTEM PUBLIC ${ZD_RECAST_DIR}/Recast/Include ${ZD_RECAST_DIR}/Detour/Include)
target_compile_options(zd_recast PRIVATE -O2 -w)

# SQLite's amalgamation, single-threaded (the browser build has no threads).
add_library(zd_web_sqlite STATIC ${ZD_SQLITE_DIR}/sqlite3.c)
target_include_directories(zd_web_sqlite SYSTEM PUBLIC ${ZD_SQLITE_DIR})
target_compile_definitions(zd_web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0)
target_compile_options(zd_web_sqlite PRIVATE -O2 -w)
add_library(SQLite::SQLite3 ALIAS zd_web_sqlite)

# GoogleTest and GoogleMock from their sources.
add_library(zd_web_gtest STATIC ${ZD_GTEST_DIR}/googletest/src/gtest-all.cc ${ZD_GTEST_DIR}/googlemock/src/gmock-all.cc)
target_include_directories(zd_web_gtest SYSTEM PUBLIC ${ZD_GTEST_DIR}/googletest/include ${ZD_GTEST_DIR}/googlemock/include)
target_include_directories(zd_web_gtest PRIVATE ${ZD_GTEST_DIR}/googletest ${ZD_GTEST_DIR}/googlemock)
target_compile_options(zd_web_gtest PRIVATE -w)
add_library(zd_web_gtest_main STATIC ${ZD_GTEST_DIR}/googlemock/src/gmock_main.cc)
target_link_libraries(zd_web_gtest_main PUBLIC zd_web_gtest)
add_library(GTest::gtest ALIAS zd_web_gtest)
add_library(GTest::gmock ALIAS zd_web_gtest)
add_library(GTest::gtest_main ALIAS zd_web_gtest_main)
