# The version header: zv_version.h, generated from the project's VERSION,
# on the include path of every target.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${PROJECT_BINARY_DIR}/generated/zv_version.h @ONLY)
include_directories(${PROJECT_BINARY_DIR}/generated)

# The day the version above was released (metadata, manual page, package).
set(ZV_RELEASE_DATE 2026-12-16)
