# Installed folders 0755 whatever the umask of whoever installs. CMake makes
# the missing folders of a DESTINATION with mkdir, so under a umask of 077
# (root's on a careful system, or kept through sudo) they would be 0700 and
# a player could not read the launcher, the icons or the manual page; CPack
# installs through the same rules.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# install(...) with each missing folder of its DESTINATION made first, from
# the top down, with the permissions above; folders already there are left
# as they are. Called wherever the game installs a file.
function(zv_install)
  cmake_parse_arguments(PARSE_ARGV 0 zv_install "" "DESTINATION" "")
  set(keywords ${ARGN})
  list(FILTER keywords INCLUDE REGEX "^DESTINATION$")
  list(LENGTH keywords destinations)
  if(NOT zv_install_DESTINATION OR NOT destinations EQUAL 1)
    message(FATAL_ERROR "zv_install takes one DESTINATION")
  endif()
  if(IS_ABSOLUTE "${zv_install_DESTINATION}")
    set(folder "\$ENV{DESTDIR}${zv_install_DESTINATION}")
  else()
    set(folder "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${zv_install_DESTINATION}")
  endif()
  install(CODE "
    set(zv_folder \"${folder}\")
    set(zv_missing)
    while(zv_folder AND NOT IS_DIRECTORY \"\${zv_folder}\")
      list(PREPEND zv_missing \"\${zv_folder}\")
      get_filename_component(zv_folder \"\${zv_folder}\" DIRECTORY)
    endwhile()
    foreach(zv_folder IN LISTS zv_missing)
      file(MAKE_DIRECTORY \"\${zv_folder}\")
      file(CHMOD \"\${zv_folder}\" DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
    endforeach()")
  install(${ARGN})
endfunction()
