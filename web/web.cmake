# The browser build (emcmake cmake): the same machine and SDL front-end compiled to WebAssembly,
# linked into build-web/vexo.html with its .js and .wasm. Emscripten brings its own SDL 1.2; there
# is no libpng, so the page's screenshot is the canvas' own PNG. The page's main loop runs one
# frame per animation frame (src/frontends/web).
# EM_ASM names its arguments $0, $1 ...
add_compile_options(-Wall -Wextra -Wpedantic -Wno-unused-command-line-argument -Wno-dollar-in-identifier-extension)
# clang 14 needs more steps than its default for the compile-time tables (fonts, legends, icon).
add_compile_options(-fconstexpr-steps=100000000)

file(GLOB VEXO_WEB_SOURCES CONFIGURE_DEPENDS src/cpu/*.cpp src/hw/*.cpp src/iocs/*.cpp src/tools/*.cpp
     src/base/*.cpp src/machine/*.cpp src/config/*.cpp src/platform/*.cpp
     src/frontends/sdl/*.cpp src/frontends/web/*.cpp)
# What the browser has no use for or cannot have: the native entry point, libpng's screenshot,
# src/frontends/web stands in for them.
foreach(source src/frontends/sdl/main.cpp src/frontends/sdl/screenshot.cpp)
  list(REMOVE_ITEM VEXO_WEB_SOURCES ${CMAKE_SOURCE_DIR}/${source})
endforeach()

add_executable(vexo ${VEXO_WEB_SOURCES})
target_include_directories(vexo PRIVATE src)
target_compile_definitions(vexo PRIVATE VEXO_VERSION="${PROJECT_VERSION}" VEXO_DOC_FROM_BIN="../share/doc/vexo")
set_target_properties(vexo PROPERTIES SUFFIX ".html"
                      LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/shell.html;${CMAKE_SOURCE_DIR}/data/vexoconfig.txt")
target_link_options(vexo PRIVATE
  --shell-file ${CMAKE_SOURCE_DIR}/web/shell.html
  -sMINIFY_HTML=0 -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
  # The sample configuration is the page's, as it is a first start's on the desktop: the same
  # key bindings as a window.
  --embed-file ${CMAKE_SOURCE_DIR}/data/vexoconfig.txt@/vexoconfig.txt
  "-sEXPORTED_FUNCTIONS=['_main']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','ccall','UTF8ToString']"
  -lidbfs.js)

# The examples are served with the page.
add_custom_command(TARGET vexo POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/examples ${CMAKE_BINARY_DIR}/examples
  VERBATIM)

# The page's icon: the window icon's picture as SVG.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/vexo-icon.svg
  COMMAND ${CMAKE_COMMAND} -DPICTURE=${CMAKE_SOURCE_DIR}/src/frontends/sdl/icon_picture.cpp
          -DOUT=${CMAKE_BINARY_DIR}/vexo-icon.svg -P ${CMAKE_SOURCE_DIR}/web/icon_svg.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/src/frontends/sdl/icon_picture.cpp ${CMAKE_SOURCE_DIR}/web/icon_svg.cmake
  VERBATIM)
add_custom_target(vexo_icon_svg ALL DEPENDS ${CMAKE_BINARY_DIR}/vexo-icon.svg)
