# Frame times of the LCD renderers (vexo-bench-host); draws into the dummy video driver.
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(vexo-bench-host bench/host_render.cpp tests/frontends/sdl/host_fixture.cpp tests/support/front_end.cpp)
  target_include_directories(vexo-bench-host PRIVATE tests/frontends/sdl tests)
  target_link_libraries(vexo-bench-host PRIVATE vexo_sdl benchmark::benchmark)
endif()
