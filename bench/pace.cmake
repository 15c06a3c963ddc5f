# How long paced runs of the real program take against the time their frames are due.
add_executable(pace_bench ${CMAKE_CURRENT_LIST_DIR}/pace_bench.cpp)
target_compile_definitions(pace_bench PRIVATE VEXO_DEFAULT_BIN="$<TARGET_FILE:vexo>")
add_dependencies(pace_bench vexo)
