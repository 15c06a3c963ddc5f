# What the debugger's packets cost: long watchpoints as more are set, and a stack scan's reads.
add_executable(gdb_bench ${CMAKE_CURRENT_LIST_DIR}/gdb_bench.cpp)
target_link_libraries(gdb_bench PRIVATE vexo_sdl)
