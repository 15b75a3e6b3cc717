# zv_room(NAME SOURCES file... [BELOW target...])
#
# One room of the program as the static library zv_NAME, linked only to the
# rooms below it (BELOW; each room names the one right under it and gets the
# rest through it). A small executable, zv_NAME_link_check, links every
# object of the room with those rooms and the headless backend, so a call
# from a room into a higher one fails the build at link time.
function(zv_room name)
  cmake_parse_arguments(ROOM "" "" "SOURCES;BELOW" ${ARGN})
  add_library(zv_${name} STATIC ${ROOM_SOURCES})
  target_link_libraries(zv_${name} PUBLIC ${ROOM_BELOW})
  add_executable(zv_${name}_link_check ${PROJECT_SOURCE_DIR}/cmake/link_check.cpp)
  target_link_libraries(zv_${name}_link_check PRIVATE
    "$<LINK_LIBRARY:WHOLE_ARCHIVE,zv_${name}>" zv_platform_headless)
endfunction()
