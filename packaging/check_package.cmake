# Builds the Debian package from the build folder into WORK_DIR and checks
# it without installing it: its file list and control fields, and that the
# provisioning tool, taken out of the package, sets up a station folder.
# cmake -DBUILD_DIR=... -DWORK_DIR=... -DDPKG_DEB=... -DCPACK=... -P check_package.cmake

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${status}):\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
run(${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR})
file(GLOB packages ${WORK_DIR}/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package in ${WORK_DIR}, found: ${packages}")
endif()

run(${DPKG_DEB} -c ${packages})
set(listing "${output}")
set(bin ./opt/tarvo-station/bin)
set(expected
    "-rwxr-xr-x [^\n]* ${bin}/tarvo-station\n"
    "-rwxr-xr-x [^\n]* ${bin}/tarvo-provision\n"
    "-rwxr-xr-x [^\n]* ${bin}/tarvo-sign\n"
    "-rwxr-xr-x [^\n]* ${bin}/tarvo-demo-host\n"
    "-rwxr-xr-x [^\n]* ${bin}/tarvo-host-status\n"
    "-rwxr-xr-x [^\n]* ${bin}/tarvo-station-launch\n"
    "-rw-r--r-- [^\n]* ./usr/share/applications/tarvo-station.desktop\n"
    "-rw-r--r-- [^\n]* ./usr/share/icons/hicolor/scalable/apps/tarvo-station.svg\n")
foreach(entry IN LISTS expected)
  if(NOT listing MATCHES "${entry}")
    message(FATAL_ERROR "the package lacks ${entry}:\n${listing}")
  endif()
endforeach()
# Files (not folders) only where they belong; no tests, tools of the build
# or libraries.
string(REGEX MATCHALL "\n-[^\n]* \\./[^\n]*" files "\n${listing}")
foreach(line IN LISTS files)
  string(REGEX REPLACE ".* \\./" "./" path "${line}")
  if(NOT path MATCHES "^(\\./opt/tarvo-station/bin/tarvo-[a-z-]+|\\./usr/share/(applications|icons/hicolor/scalable/apps)/tarvo-station\\.(desktop|svg))$"
     OR path MATCHES "screenshots")
    message(FATAL_ERROR "unexpected file in the package: ${path}")
  endif()
endforeach()

run(${DPKG_DEB} -f ${packages} Package Depends)
foreach(field "Package: tarvo-station" "libqt6widgets6" "libqt6multimedia6" "libsqlite3-0" "libsodium23"
              "fonts-liberation2")
  if(NOT output MATCHES "${field}")
    message(FATAL_ERROR "the control fields lack ${field}:\n${output}")
  endif()
endforeach()

# The provisioning tool copies the station program from its own folder.
run(${DPKG_DEB} -x ${packages} ${WORK_DIR}/root)
run(${WORK_DIR}/root/opt/tarvo-station/bin/tarvo-provision ${WORK_DIR}/station)
foreach(file tarvo-station tarvo.mdb tarvo.WAV)
  if(NOT EXISTS ${WORK_DIR}/station/${file})
    message(FATAL_ERROR "tarvo-provision from the package did not write ${file}")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
