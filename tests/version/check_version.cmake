# cmake -DPACKAGE_JSON=<web/package.json> -DVERSION=<the project's version> -P check_version.cmake
# Fails unless the package's "version" is exactly VERSION.
file(READ ${PACKAGE_JSON} package)
string(JSON package_version ERROR_VARIABLE problem GET "${package}" version)
if(problem)
  message(FATAL_ERROR "${PACKAGE_JSON} has no version: ${problem}")
endif()
if(NOT package_version STREQUAL VERSION)
  message(FATAL_ERROR "${PACKAGE_JSON} says version ${package_version}, the project says ${VERSION}")
endif()
message(STATUS "version ${VERSION} in both")
