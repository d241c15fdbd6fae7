# wreckoning_target_defaults(target): the warning set and sanitizer flags every one of our own
# targets uses. Third-party headers come in as SYSTEM includes so their warnings stay out.
function(wreckoning_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wno-missing-field-initializers)
  if(WRECKONING_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(WRECKONING_FUZZ)
    wreckoning_fuzz_coroutine_sources(${target})
  endif()
endfunction()

if(WRECKONING_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "WRECKONING_FUZZ needs clang (CC=clang-14 CXX=clang++-14)")
  endif()
  # Every library is instrumented for coverage and checked by the sanitizers; only the fuzz
  # targets link libFuzzer's main (tests/fuzz/CMakeLists.txt).
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Clang 14's function-type check breaks on coroutine bodies: sources that define a coroutine are
# compiled without it.
function(wreckoning_fuzz_coroutine_sources target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} OUTPUT_VARIABLE file)
    if(EXISTS ${file})
      file(STRINGS ${file} coroutine REGEX "co_(await|return|yield)" LIMIT_COUNT 1)
      if(coroutine)
        set_property(SOURCE ${file} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=function)
      endif()
    endif()
  endforeach()
endfunction()

if(WRECKONING_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# wreckoning_link_layers(target layer...): links the layer libraries whole, so component types that
# register themselves from static initialisers are always present.
function(wreckoning_link_layers target)
  target_link_libraries(${target} PRIVATE ${ARGN})
  foreach(layer ${ARGN})
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${layer} WHOLE_ARCHIVE)
  endforeach()
endfunction()
