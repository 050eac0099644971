# cmake -DWEB_DIR=<web> -DNPM=<npm> -P npm_ci.cmake
# Runs `npm ci` when the installed packages do not match package-lock.json. Uses the same stamp as
# tools/install-deps.sh, so either one notices the other's install.
set(lock ${WEB_DIR}/package-lock.json)
set(stamp ${WEB_DIR}/node_modules/.yx-lock-stamp)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${lock} ${stamp}
                RESULT_VARIABLE differs OUTPUT_QUIET ERROR_QUIET)
if(differs)
  message(STATUS "Installing the front end's packages (npm ci)")
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund --loglevel=error
                  WORKING_DIRECTORY ${WEB_DIR} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "npm ci failed in ${WEB_DIR}")
  endif()
  file(COPY_FILE ${lock} ${stamp})
endif()
