# zr9_area(NAME FOLDER <folder below src> [USES <area>...] [LIBS <library>...])
#
# Makes the static library zr9_<NAME> from the .cpp files of src/<folder> (programs' *_main.cpp
# left out). The library compiles against a view of the source tree that holds only the files
# of its own folder and of the folders of the areas it USES, directly or through them, so an
# #include of any other area (a subfolder of its own included) does not compile: the layering is the build's, not a convention. Linking follows
# the same USES.
#
# The view is a folder of symbolic links in the build tree. Where the host cannot make them,
# the area compiles against the whole tree: it still builds, unchecked.

set(ZR9_SOURCE_ROOT ${PROJECT_SOURCE_DIR}/src)
set(ZR9_VIEW_ROOT ${CMAKE_BINARY_DIR}/area_views)

function(zr9_area NAME)
  cmake_parse_arguments(AREA "" "FOLDER" "USES;LIBS" ${ARGN})
  if(NOT AREA_FOLDER)
    message(FATAL_ERROR "zr9_area(${NAME}): FOLDER is missing")
  endif()

  set(visible ${AREA_FOLDER})
  foreach(used ${AREA_USES})
    if(NOT TARGET zr9_${used})
      message(FATAL_ERROR "zr9_area(${NAME}) uses ${used}, which is not defined before it")
    endif()
    get_property(used_visible GLOBAL PROPERTY ZR9_VISIBLE_${used})
    list(APPEND visible ${used_visible})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  set_property(GLOBAL PROPERTY ZR9_VISIBLE_${NAME} ${visible})

  file(GLOB sources CONFIGURE_DEPENDS ${ZR9_SOURCE_ROOT}/${AREA_FOLDER}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  add_library(zr9_${NAME} STATIC ${sources})
  target_compile_features(zr9_${NAME} PUBLIC cxx_std_20)
  foreach(used ${AREA_USES})
    target_link_libraries(zr9_${NAME} PUBLIC zr9_${used})
  endforeach()
  if(AREA_LIBS)
    target_link_libraries(zr9_${NAME} PUBLIC ${AREA_LIBS})
  endif()

  zr9_make_view(${NAME} "${visible}" view)
  target_include_directories(zr9_${NAME} PRIVATE ${view})
endfunction()

# Fills ${ZR9_VIEW_ROOT}/<name> with a link to each file of each visible folder; sets `out` to
# the folder to include from, or to the whole tree where links cannot be made. Files, not
# folders, are linked, so that an area's subfolders (its windows, the parts of update) stay out
# of sight unless they are areas it uses.
function(zr9_make_view name visible out)
  set(view ${ZR9_VIEW_ROOT}/${name})
  file(REMOVE_RECURSE ${view})
  foreach(folder ${visible})
    # CONFIGURE_DEPENDS: a header added to the folder reaches the view at the next build.
    file(GLOB files LIST_DIRECTORIES false CONFIGURE_DEPENDS ${ZR9_SOURCE_ROOT}/${folder}/*)
    file(MAKE_DIRECTORY ${view}/${folder})
    foreach(file ${files})
      get_filename_component(file_name ${file} NAME)
      file(CREATE_LINK ${file} ${view}/${folder}/${file_name} RESULT failed SYMBOLIC)
      if(failed)
        message(STATUS "zr9_area(${name}): no symbolic links here (${failed}); layering unchecked")
        set(${out} ${ZR9_SOURCE_ROOT} PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
  set(${out} ${view} PARENT_SCOPE)
endfunction()
