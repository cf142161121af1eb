# Programs built as stacks of layers. Each layer is a static library that links only the layers
# below it and sees only their headers: its include root (build/<program>/layers/<layer>/) holds
# nothing but a link <program>/<layer> to its own source folder, so a file finds the headers of
# its own layer and of those below, by their rooted path, and a header of a layer above is not
# found: the build fails.

# add_layer(LIBRARY PROGRAM LAYER BELOW SOURCES...): LIBRARY from the SOURCES of the folder LAYER
# beside the calling CMakeLists.txt, seen as PROGRAM/LAYER/..., linking BELOW ("" for none).
function(add_layer library program layer below)
  set(root ${CMAKE_CURRENT_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${root}/${program})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${layer} ${root}/${program}/${layer} SYMBOLIC)
  add_library(${library} STATIC ${ARGN})
  target_include_directories(${library} PUBLIC ${root})
  if(below)
    target_link_libraries(${library} PUBLIC ${below})
  endif()
  # Each header also compiles on its own within its layer, so a header that reaches upward
  # fails even while only the layers above include it.
  file(GLOB headers RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${layer} CONFIGURE_DEPENDS ${layer}/*.h)
  foreach(header ${headers})
    file(CONFIGURE OUTPUT ${root}/headers/${header}.cpp CONTENT "#include \"${program}/${layer}/${header}\"\n")
    target_sources(${library} PRIVATE ${root}/headers/${header}.cpp)
  endforeach()
endfunction()

# add_generated_header(LIBRARY PROGRAM LAYER NAME CONTENT): a header written by CMake (its @VARIABLES@
# replaced), included as PROGRAM/LAYER/NAME like the layer's own; it sits in a root of its own, so
# nothing is ever written into the sources.
function(add_generated_header library program layer name content)
  set(root ${CMAKE_CURRENT_BINARY_DIR}/layers/${layer}-generated)
  file(CONFIGURE OUTPUT ${root}/${program}/${layer}/${name} CONTENT "${content}" @ONLY)
  target_include_directories(${library} PUBLIC ${root})
endfunction()
