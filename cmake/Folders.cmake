# SPDX-License-Identifier: GPL-3.0-or-later
# One static library per src/ folder. A folder's library links only the folders below it and
# sees only their headers, so an include that runs up does not compile; scripts/layers.py
# (run by CI and ctest) reads the same vx_folder lines and also refuses an upward include
# that a relative path or a header alone would let through.
#
#   vx_folder(<folder> [WIDGETS] [BELOW <folder>...])
#
# makes the library vx_<folder with / as _> (src/history/widgets: vx_history_widgets). Each
# folder's CMakeLists.txt then adds its files with target_sources(vx_<name> PRIVATE ...).
function(vx_folder_target folder out)
  string(REPLACE "/" "_" name "${folder}")
  set(${out} vx_${name} PARENT_SCOPE)
endfunction()

function(vx_folder folder)
  cmake_parse_arguments(F "WIDGETS" "" "BELOW" ${ARGN})
  vx_folder_target("${folder}" lib)
  add_library(${lib} STATIC)
  set_target_properties(${lib} PROPERTIES LINKER_LANGUAGE CXX)
  # This folder's own headers under their usual names ("history/HistoryFile.h"), without its
  # sub-folders: src/history/widgets/ is a library above src/history/.
  string(REPLACE "/" "_" name "${folder}")
  set(headers_dir ${PROJECT_BINARY_DIR}/folders/${name})
  file(REMOVE_RECURSE ${headers_dir})
  file(MAKE_DIRECTORY ${headers_dir}/${folder})
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.h)
  foreach(header IN LISTS headers)
    get_filename_component(file_name ${header} NAME)
    file(CREATE_LINK ${header} ${headers_dir}/${folder}/${file_name} SYMBOLIC)
  endforeach()
  target_include_directories(${lib} PUBLIC ${headers_dir})
  set(below_libs)
  foreach(below IN LISTS F_BELOW)
    vx_folder_target("${below}" below_lib)
    if(NOT TARGET ${below_lib})
      message(FATAL_ERROR "src/${folder}: the folder below it, ${below}, has no library yet")
    endif()
    list(APPEND below_libs ${below_lib})
  endforeach()
  target_link_libraries(${lib} PUBLIC ${below_libs} Qt6::Core)
  if(F_WIDGETS)
    target_link_libraries(${lib} PUBLIC Qt6::Gui Qt6::Widgets)
  else()
    set_property(GLOBAL APPEND PROPERTY VX_CORE_LIBRARIES ${lib})
  endif()
  set_property(GLOBAL APPEND PROPERTY VX_FOLDER_LIBRARIES ${lib})
endfunction()
