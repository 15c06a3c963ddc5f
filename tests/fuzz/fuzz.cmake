# The fuzz targets: tests/fuzz/fuzz_<name>.cpp, each a libFuzzer program fuzz_<name>. They need
# clang; every library of the program is then built with coverage for the fuzzer and checked by
# AddressSanitizer and UndefinedBehaviorSanitizer, so a fault in the code under a target is
# reported as a crash. `make fuzz` configures this in its own build directory and runs them.
if(NOT VEXO_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "VEXO_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

# The opcode and key tables are built by constexpr code, more of it than clang evaluates by default.
add_compile_options(-fconstexpr-steps=100000000)
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=address,undefined)
# The debugger's instance of the CPU loop takes clang many minutes to optimise with this
# instrumentation (two minutes unoptimised); only the debugger's target runs it, briefly.
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/cpu/interpreter_debug.cpp PROPERTIES COMPILE_OPTIONS -O0)

# The targets link the program's libraries, which the top-level file defines after this one.
function(vexo_add_fuzz_targets)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_*.cpp)
  add_custom_target(vexo_fuzzers)
  foreach(source ${sources})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE vexo_sdl)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(vexo_fuzzers ${name})
  endforeach()
endfunction()
cmake_language(DEFER CALL vexo_add_fuzz_targets)
