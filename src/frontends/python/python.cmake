# The Python module vexo (src/frontends/python), built against machine/core.h alone with Debian's
# pybind11, for Debian's own Python (/usr/bin/python3: a Python of another installation has
# other headers and another ABI). It goes into build/python; `make install` puts it into the
# prefix's Python path. Without python3-dev and python3-pybind11 the build goes on without it
# and says so.
option(VEXO_PYTHON "Build the Python module" ON)
if(NOT VEXO_PYTHON)
  return()
endif()
set(Python_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python the module is built for")
find_package(Python 3 COMPONENTS Interpreter Development.Module)
set(PYBIND11_FINDPYTHON ON)
if(Python_FOUND)
  find_package(pybind11 CONFIG QUIET)
endif()
if(NOT Python_FOUND OR NOT pybind11_FOUND)
  message(STATUS "python3-dev or python3-pybind11 not found: no Python module (make python installs them)")
  set(VEXO_PYTHON_BUILT OFF)
  return()
endif()
set(VEXO_PYTHON_BUILT ON)

# The machine's static libraries go into a shared module: their code must be position
# independent. Calls between their own functions stay direct, as in the program.
foreach(library vexo_platform ${VEXO_MACHINE_LIBRARIES})
  set_target_properties(${library} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${library} PRIVATE -fno-semantic-interposition)
endforeach()

pybind11_add_module(vexo_python MODULE NO_EXTRAS src/frontends/python/vexo_module.cpp)
set_target_properties(vexo_python PROPERTIES OUTPUT_NAME vexo LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/python)
target_link_libraries(vexo_python PRIVATE vexo_machine PNG::PNG)
target_compile_definitions(vexo_python PRIVATE VEXO_VERSION="${PROJECT_VERSION}")

# The prefix's own Python path, worked out afresh for each prefix: Debian's dist-packages for
# /usr, the versioned one below any other prefix (/usr/local/lib/python3.11/dist-packages is on
# Debian's path). VEXO_PYTHON_INSTALL_DIR, when given, is taken instead.
set(VEXO_PYTHON_INSTALL_DIR "" CACHE STRING "Where make install puts the Python module, below the prefix (empty: the prefix's Python path)")
if(VEXO_PYTHON_INSTALL_DIR)
  set(python_install_dir ${VEXO_PYTHON_INSTALL_DIR})
elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(python_install_dir lib/python3/dist-packages)
else()
  set(python_install_dir lib/python${Python_VERSION_MAJOR}.${Python_VERSION_MINOR}/dist-packages)
endif()
if(IS_ABSOLUTE ${python_install_dir})
  set(VEXO_PYTHON_FULL_DIR ${python_install_dir})
else()
  set(VEXO_PYTHON_FULL_DIR ${CMAKE_INSTALL_PREFIX}/${python_install_dir})
endif()
install(TARGETS vexo_python LIBRARY DESTINATION ${python_install_dir} COMPONENT python)
