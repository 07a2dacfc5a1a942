# The layering holds: an area's include path reaches the areas it may use and nothing else.
# Each case compiles one #include with exactly the include folders of the area's library.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  return()
endif()

set(ZR9_LAYERING_DIR ${CMAKE_CURRENT_BINARY_DIR}/layering)
file(MAKE_DIRECTORY ${ZR9_LAYERING_DIR})

# zr9_layering_case(AREA HEADER allowed|refused)
function(zr9_layering_case area header expect)
  string(MAKE_C_IDENTIFIER "${area}_${header}" name)
  set(source ${ZR9_LAYERING_DIR}/${name}.cpp)
  file(WRITE ${source} "#include \"${header}\"\n")
  add_test(NAME layering.${expect}.${name}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only
            "-I$<JOIN:$<TARGET_PROPERTY:zr9_${area},INCLUDE_DIRECTORIES>,;-I>" ${source}
    COMMAND_EXPAND_LISTS)
  if(expect STREQUAL "refused")
    # Refused for the right reason: the header is out of sight, not broken.
    string(REPLACE "." "\\." pattern "${header}: No such file")
    set_tests_properties(layering.${expect}.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${pattern}")
  endif()
endfunction()

# Up the layers.
zr9_layering_case(common   text/text_table.h                  refused)
zr9_layering_case(text     state/program_state.h              refused)
zr9_layering_case(opcua    image/memory_layout.h              refused)
zr9_layering_case(settings app/start_up.h                     refused)
zr9_layering_case(app      update/update_job.h                refused)
zr9_layering_case(opcua    lint/list_lint.h                   refused)
zr9_layering_case(lint     report/data_array_picture.h        refused)
zr9_layering_case(image    report/commissioning_report.h      refused)
# Sideways, and into a part or the windows of the same folder.
zr9_layering_case(j1939    opcua/opcua_format.h               refused)
zr9_layering_case(lint     image/memory_layout.h              refused)
zr9_layering_case(common   common/ui/message_box.h            refused)
zr9_layering_case(update_protocol update/updater/run_update.h refused)
zr9_layering_case(updater  update/simulator/device_memory.h   refused)
zr9_layering_case(update   update/updater/job_reader.h        refused)
zr9_layering_case(report   update/update_job.h                refused)
zr9_layering_case(report   report/ui/data_areas_window.h      refused)
zr9_layering_case(history  text/text_table.h                  refused)
zr9_layering_case(image    compare/config_compare.h           refused)
zr9_layering_case(lint     compare/row_alignment.h            refused)
# Down the layers.
zr9_layering_case(image    opcua/opcua_format.h               allowed)
zr9_layering_case(image    j1939/frame_format.h               allowed)
zr9_layering_case(simulator image/memory_layout.h             allowed)
zr9_layering_case(cli      update/update_job.h                allowed)
zr9_layering_case(lint     opcua/opcua_format.h               allowed)
zr9_layering_case(lint     j1939/frame_format.h               allowed)
zr9_layering_case(report   image/memory_layout.h              allowed)
zr9_layering_case(report   lint/list_lint.h                   allowed)
zr9_layering_case(cli      report/commissioning_report.h      allowed)
zr9_layering_case(compare  image/bank_dump.h                  allowed)
zr9_layering_case(updater  history/update_history.h           allowed)
zr9_layering_case(cli      compare/config_compare.h           allowed)
