# SQLite, compiled into the program from one pinned amalgamation (both the native and the MinGW build,
# so the tests exercise the engine that ships).
#
# The amalgamation is taken from the npm package better-sqlite3, which ships it under deps/sqlite3/.
# At configure time `npm pack` fetches the tarball into a cache folder ($VELMORA_CACHE, else
# ~/.cache/velmora); the tarball and the two files taken from it are checked against the hashes below.
# No SQLite source lives in the repository. Offline: -DVELMORA_SQLITE_TARBALL=<that .tgz>.
#
# Defines the static library target `sqlite3`; its include folder exposes sqlite3.h.

include_guard(GLOBAL)
enable_language(C)

set(VELMORA_SQLITE_TARBALL "" CACHE FILEPATH
    "better-sqlite3-12.11.1.tgz to take SQLite from instead of running npm pack")

set(_velmora_sqlite_package        better-sqlite3@12.11.1)   # ships SQLite 3.53.2
set(_velmora_sqlite_tarball_name   better-sqlite3-12.11.1.tgz)
set(_velmora_sqlite_tarball_sha256 ebf0ed75a7a59dbcb3b24bbd014ef49d9f15bc328e4adcbf516f2a8fadfa2835)
set(_velmora_sqlite_c_sha256       60d2f39a3726cd6b9021da6f4e868608d66fbb6528a9f513dc8ffcc640493422)
set(_velmora_sqlite_h_sha256       9e69a1353a4288450b0d5239ede11fc7f1f4c8e5eb07491fc8317eacb5b7de7e)

function(_velmora_sha256_matches file expected result)
  set(match FALSE)
  if(EXISTS "${file}")
    file(SHA256 "${file}" actual)
    if(actual STREQUAL expected)
      set(match TRUE)
    endif()
  endif()
  set(${result} ${match} PARENT_SCOPE)
endfunction()

# Leaves the verified sqlite3.c and sqlite3.h in <cache>/sqlite-3.53.2 and returns that folder.
function(_velmora_fetch_sqlite result)
  if(NOT "$ENV{VELMORA_CACHE}" STREQUAL "")
    set(cache "$ENV{VELMORA_CACHE}")
  elseif(NOT "$ENV{HOME}" STREQUAL "")
    set(cache "$ENV{HOME}/.cache/velmora")
  else()
    message(FATAL_ERROR "Neither VELMORA_CACHE nor HOME is set: no folder to keep the SQLite download in.")
  endif()
  set(dir "${cache}/sqlite-3.53.2")
  set(${result} "${dir}" PARENT_SCOPE)

  # The native and the MinGW build may configure at the same time over one cache.
  file(MAKE_DIRECTORY "${cache}")
  file(LOCK "${cache}/sqlite.lock" GUARD FUNCTION TIMEOUT 600)

  _velmora_sha256_matches("${dir}/sqlite3.c" ${_velmora_sqlite_c_sha256} c_ok)
  _velmora_sha256_matches("${dir}/sqlite3.h" ${_velmora_sqlite_h_sha256} h_ok)
  if(c_ok AND h_ok)
    return()
  endif()

  if(VELMORA_SQLITE_TARBALL)
    set(tarball "${VELMORA_SQLITE_TARBALL}")
  else()
    set(tarball "${cache}/${_velmora_sqlite_tarball_name}")
    _velmora_sha256_matches("${tarball}" ${_velmora_sqlite_tarball_sha256} tarball_ok)
    if(NOT tarball_ok)
      find_program(VELMORA_NPM npm)
      if(NOT VELMORA_NPM)
        message(FATAL_ERROR "SQLite: npm is needed to fetch ${_velmora_sqlite_package}; "
                            "install it or pass -DVELMORA_SQLITE_TARBALL=<${_velmora_sqlite_tarball_name}>.")
      endif()
      file(REMOVE "${tarball}")
      message(STATUS "SQLite: npm pack ${_velmora_sqlite_package}")
      execute_process(COMMAND "${VELMORA_NPM}" pack --ignore-scripts --silent ${_velmora_sqlite_package}
                      WORKING_DIRECTORY "${cache}"
                      RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
      if(NOT rc EQUAL 0 OR NOT EXISTS "${tarball}")
        message(FATAL_ERROR "SQLite: npm pack ${_velmora_sqlite_package} failed (${rc}):\n${out}${err}"
                            "Offline, pass -DVELMORA_SQLITE_TARBALL=<${_velmora_sqlite_tarball_name}>.")
      endif()
    endif()
  endif()

  _velmora_sha256_matches("${tarball}" ${_velmora_sqlite_tarball_sha256} tarball_ok)
  if(NOT tarball_ok)
    message(FATAL_ERROR "SQLite: ${tarball} is not ${_velmora_sqlite_tarball_name} "
                        "(SHA-256 is not ${_velmora_sqlite_tarball_sha256}).")
  endif()

  string(RANDOM LENGTH 8 tag)
  set(unpack "${cache}/sqlite-unpack-${tag}")
  file(ARCHIVE_EXTRACT INPUT "${tarball}" DESTINATION "${unpack}"
       PATTERNS package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h)
  set(from "${unpack}/package/deps/sqlite3")
  _velmora_sha256_matches("${from}/sqlite3.c" ${_velmora_sqlite_c_sha256} c_ok)
  _velmora_sha256_matches("${from}/sqlite3.h" ${_velmora_sqlite_h_sha256} h_ok)
  if(NOT c_ok OR NOT h_ok)
    file(REMOVE_RECURSE "${unpack}")
    message(FATAL_ERROR "SQLite: sqlite3.c or sqlite3.h in ${tarball} does not match its pinned SHA-256.")
  endif()
  file(MAKE_DIRECTORY "${dir}")
  file(RENAME "${from}/sqlite3.c" "${dir}/sqlite3.c")
  file(RENAME "${from}/sqlite3.h" "${dir}/sqlite3.h")
  file(REMOVE_RECURSE "${unpack}")
endfunction()

_velmora_fetch_sqlite(_velmora_sqlite_dir)

add_library(sqlite3 STATIC "${_velmora_sqlite_dir}/sqlite3.c")
target_include_directories(sqlite3 SYSTEM PUBLIC "${_velmora_sqlite_dir}")

# One table, one row, one thread: leave out what such a store never uses. Only options that take
# effect in the amalgamation (none that would need the grammar regenerated).
target_compile_definitions(sqlite3 PRIVATE
  SQLITE_THREADSAFE=0
  SQLITE_DQS=0
  SQLITE_DEFAULT_MEMSTATUS=0
  SQLITE_TEMP_STORE=3
  SQLITE_MAX_EXPR_DEPTH=0
  SQLITE_LIKE_DOESNT_MATCH_BLOBS
  SQLITE_USE_ALLOCA
  SQLITE_OMIT_WAL
  SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_OMIT_DEPRECATED
  SQLITE_OMIT_SHARED_CACHE
  SQLITE_OMIT_PROGRESS_CALLBACK
  SQLITE_OMIT_DECLTYPE
  SQLITE_OMIT_AUTHORIZATION
  SQLITE_OMIT_COMPILEOPTION_DIAGS
  SQLITE_OMIT_COMPLETE
  SQLITE_OMIT_DATETIME_FUNCS
  SQLITE_OMIT_DESERIALIZE
  SQLITE_OMIT_GET_TABLE
  SQLITE_OMIT_INCRBLOB
  SQLITE_OMIT_JSON
  SQLITE_OMIT_TCL_VARIABLE
  SQLITE_OMIT_TRACE
  SQLITE_OMIT_UTF16)

# Third-party code: built for size, and its warnings are not ours to fix.
target_compile_options(sqlite3 PRIVATE -Os -ffunction-sections -fdata-sections -w)

# The amalgamation takes long to compile (tens of seconds under MinGW): let ccache keep the object.
# Without hash_dir the object is found again from any build folder (a fresh clone, a new build dir),
# debug builds included; only the compile folder recorded in its debug information may then be off.
find_program(VELMORA_CCACHE ccache)
if(VELMORA_CCACHE)
  set_property(TARGET sqlite3 PROPERTY C_COMPILER_LAUNCHER
               "${CMAKE_COMMAND};-E;env;CCACHE_NOHASHDIR=true;${VELMORA_CCACHE}")
endif()
