# qg_targets_below(DIRECTORY VARIABLE): sets VARIABLE to the executables defined in
# DIRECTORY and the directories below it, so that one target can build them all while
# `make` leaves them out.
function(qg_targets_below directory variable)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  set(executables "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND executables ${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    qg_targets_below(${subdirectory} below)
    list(APPEND executables ${below})
  endforeach()
  set(${variable} ${executables} PARENT_SCOPE)
endfunction()
