# Host time per emulated frame for a ROM-like workload, and an idle key loop run in real time.
add_executable(frame_bench ${CMAKE_CURRENT_LIST_DIR}/frame_bench.cpp)
target_link_libraries(frame_bench PRIVATE vexo_sdl)
