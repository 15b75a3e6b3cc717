# Installing and packaging: the licence with the other installed files, and
# the Debian package that scripts/package.sh builds with CPack:
#   build-package/zorvander_<version>_amd64.deb
# ZV_DEBIAN_PACKAGE puts the files the way a Debian package ships them: the
# licence as a machine-readable copyright file, a compressed changelog and a
# compressed manual page.
option(ZV_DEBIAN_PACKAGE "Install the documentation as a Debian package ships it" OFF)

set(ZV_MAINTAINER "The ZORVANDER developers <zorvander@example.com>")

# A Debian package is built with every hardening feature (scripts/package.sh
# gives the flags): refuse to configure one without them.
if(ZV_DEBIAN_PACKAGE)
  set(zv_hardening_compile -D_FORTIFY_SOURCE -fstack-protector-strong -fstack-clash-protection)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    list(APPEND zv_hardening_compile -fcf-protection)
  endif()
  foreach(flag ${zv_hardening_compile})
    if(NOT " ${CMAKE_C_FLAGS} " MATCHES " ${flag}[ =]" OR NOT " ${CMAKE_CXX_FLAGS} " MATCHES " ${flag}[ =]")
      message(FATAL_ERROR "ZV_DEBIAN_PACKAGE: the compile flags lack ${flag}; build the package with scripts/package.sh")
    endif()
  endforeach()
  foreach(flag -z,relro -z,now)
    if(NOT CMAKE_EXE_LINKER_FLAGS MATCHES "${flag}")
      message(FATAL_ERROR "ZV_DEBIAN_PACKAGE: the link flags lack ${flag}; build the package with scripts/package.sh")
    endif()
  endforeach()
endif()

if(ZV_DEBIAN_PACKAGE)
  # The licence's terms, from its "Permission" paragraph on, as the text of a
  # copyright file's License field: every line indented, blank lines as ".".
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE zv_license_lines)
  set(ZV_LICENSE_TEXT "")
  set(zv_in_terms FALSE)
  foreach(line IN LISTS zv_license_lines)
    if(line MATCHES "^Permission")
      set(zv_in_terms TRUE)
    endif()
    if(zv_in_terms)
      if(line STREQUAL "")
        string(APPEND ZV_LICENSE_TEXT " .\n")
      else()
        string(APPEND ZV_LICENSE_TEXT " ${line}\n")
      endif()
    endif()
  endforeach()
  string(STRIP "${ZV_LICENSE_TEXT}" ZV_LICENSE_TEXT)
  set(ZV_LICENSE_TEXT " ${ZV_LICENSE_TEXT}")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${PROJECT_BINARY_DIR}/debian/copyright @ONLY)

  execute_process(COMMAND date -u -R -d "${ZV_RELEASE_DATE} 12:00:00"
    OUTPUT_VARIABLE ZV_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
    COMMAND gzip -9 -n -c changelog > changelog.gz
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/debian
    DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog
    COMMENT "Compressing the changelog")
  add_custom_target(zv_debian_files ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
  zv_install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  zv_install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvander)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ZV_MAINTAINER})
set(CPACK_PACKAGE_VENDOR "The ZORVANDER developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "retro arcade game: sink the submarines with depth charges")
set(CPACK_PACKAGE_DESCRIPTION
  "Your ship sails the sea surface and drops depth charges on the submarines
cruising below. The submarines fight back with mines that drift up to the
surface, and the Rammer kind rises to ram your ship. Levels with a score,
lives and a stock of depth charges, three difficulties, a pause, a sound
switch and a leaderboard of the five best scores. Every frame is drawn from
shapes and every sound is synthesised while the game runs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.example.com/zorvander)
# The libraries from the binary (miniaudio is compiled in); the platform
# plugins and the font the screens are laid out for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-inter")
# The coffin of the game-over screen, native Wayland, sound output.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji, qt6-wayland, libasound2 | libpulse0")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
