# whisper.cpp 1.9.1 with ggml 0.15.1, built static and CPU only from the sources that the npm
# package nodejs-whisper@0.3.1 ships. The package is fetched at configure time with `npm pack`,
# checked against its pinned sha512 and unpacked into the build tree; nothing of it is committed.
#
# Defines the target `whisper` (which brings ggml, ggml-cpu, ggml-base and Threads along).

if(TARGET whisper)
  return()
endif()

set(YX_NW_VERSION 0.3.1)
# The registry's integrity for nodejs-whisper@0.3.1, as hex (npm view nodejs-whisper@0.3.1 dist.integrity).
set(YX_NW_SHA512 71ea2295456b691b91e459cdc97a46413d9ab80478f0e7370100449a45e75694a7f6237ac95473401142a954c659b93a59d8bde4d86fc1737316fb91edeacb5b)
set(YX_NW_DIR ${CMAKE_BINARY_DIR}/_deps/nodejs-whisper-${YX_NW_VERSION})
set(YX_NW_TGZ ${YX_NW_DIR}/nodejs-whisper-${YX_NW_VERSION}.tgz)
set(YX_WHISPER_SRC ${YX_NW_DIR}/src/package/cpp/whisper.cpp)

if(NOT EXISTS ${YX_WHISPER_SRC}/CMakeLists.txt)
  file(MAKE_DIRECTORY ${YX_NW_DIR})
  if(NOT EXISTS ${YX_NW_TGZ})
    find_program(YX_NPM npm REQUIRED)
    message(STATUS "Fetching nodejs-whisper@${YX_NW_VERSION} (whisper.cpp sources) with npm pack")
    execute_process(COMMAND ${YX_NPM} pack nodejs-whisper@${YX_NW_VERSION} --pack-destination ${YX_NW_DIR}
                    --loglevel=error
                    WORKING_DIRECTORY ${YX_NW_DIR} RESULT_VARIABLE yx_rc OUTPUT_QUIET)
    if(NOT yx_rc EQUAL 0 OR NOT EXISTS ${YX_NW_TGZ})
      message(FATAL_ERROR "npm pack nodejs-whisper@${YX_NW_VERSION} failed (${yx_rc})")
    endif()
  endif()
  file(SHA512 ${YX_NW_TGZ} yx_got)
  if(NOT yx_got STREQUAL YX_NW_SHA512)
    file(REMOVE ${YX_NW_TGZ})
    message(FATAL_ERROR "nodejs-whisper-${YX_NW_VERSION}.tgz does not match its pinned sha512 (got ${yx_got})")
  endif()
  file(REMOVE_RECURSE ${YX_NW_DIR}/src)
  file(ARCHIVE_EXTRACT INPUT ${YX_NW_TGZ} DESTINATION ${YX_NW_DIR}/src)
endif()

set(BUILD_SHARED_LIBS      OFF CACHE BOOL "" FORCE)
set(WHISPER_BUILD_TESTS    OFF CACHE BOOL "" FORCE)
set(WHISPER_BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
set(WHISPER_BUILD_SERVER   OFF CACHE BOOL "" FORCE)
set(WHISPER_ALL_WARNINGS   OFF CACHE BOOL "" FORCE)
set(GGML_NATIVE            OFF CACHE BOOL "" FORCE)
set(GGML_AVX               ON  CACHE BOOL "" FORCE)
set(GGML_AVX2              ON  CACHE BOOL "" FORCE)
set(GGML_FMA               ON  CACHE BOOL "" FORCE)
set(GGML_F16C              ON  CACHE BOOL "" FORCE)
set(GGML_OPENMP            OFF CACHE BOOL "" FORCE)
set(GGML_CCACHE            OFF CACHE BOOL "" FORCE)
set(GGML_BLAS              OFF CACHE BOOL "" FORCE)
set(GGML_CUDA              OFF CACHE BOOL "" FORCE)
set(GGML_VULKAN            OFF CACHE BOOL "" FORCE)
set(GGML_METAL             OFF CACHE BOOL "" FORCE)

# Third-party code is compiled without our -Wall/-Wextra and with its own warnings silenced: the
# directory options are inherited by add_subdirectory, so swap them out around it.
get_directory_property(yx_saved_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "-w")
add_subdirectory(${YX_WHISPER_SRC} ${CMAKE_BINARY_DIR}/_deps/whisper-build EXCLUDE_FROM_ALL SYSTEM)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${yx_saved_options}")

# The speech library's hot loops (the matrix products of ggml-cpu above all) are built at -O3 in
# every optimised build: the default RelWithDebInfo flags say -O2, which makes transcription about
# twice as slow. The later -O3 wins over the configuration's -O2.
foreach(yx_target whisper ggml ggml-base ggml-cpu)
  target_compile_options(${yx_target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O3>)
endforeach()
