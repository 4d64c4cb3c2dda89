# Run by ctest as `cmake -DFLOW_DIR=<src/flow> -P flow_door.cmake`. The flows reach the running
# stage only through the stage's services (stage/play/actor_services.h): the game scene's header
# would hand them every part of the scene. Fails, naming the files, when a flow source
# includes it.
file(GLOB_RECURSE sources "${FLOW_DIR}/*.h" "${FLOW_DIR}/*.cpp")
if(NOT sources)
    message(FATAL_ERROR "no flow sources under ${FLOW_DIR}")
endif()
set(offenders "")
foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*game_scene\\.h[\">]")
    if(lines)
        list(APPEND offenders "${source}")
    endif()
endforeach()
if(offenders)
    list(JOIN offenders "\n  " listed)
    message(FATAL_ERROR "flow sources include the game scene's header; go through "
                        "stage/play/actor_services.h:\n  ${listed}")
endif()
list(LENGTH sources count)
message(STATUS "${count} flow sources, none includes the game scene's header")
