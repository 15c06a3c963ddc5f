# The size of a state file and the time to make, write, read and take one.
add_executable(state_bench ${CMAKE_CURRENT_LIST_DIR}/state_bench.cpp)
target_link_libraries(state_bench PRIVATE vexo_sdl)
