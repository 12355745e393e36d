# Install-time steps that plain install() rules cannot express. Runs inside
# cmake_install.cmake; the including install(CODE) sets PBX_PROGRAM_DIR,
# PBX_DESKTOP_TEMPLATE and PBX_MAKE_PRICEDB.

set(_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

# The command users type: a relative link into the program folder. The
# program finds its data file and manual beside its real location.
file(MAKE_DIRECTORY "${_root}/bin")
foreach(_program pbxguide pbxguide-cli)
  file(CREATE_LINK "../${PBX_PROGRAM_DIR}/${_program}" "${_root}/bin/${_program}" SYMBOLIC)
  message(STATUS "Installing: ${_root}/bin/${_program} -> ../${PBX_PROGRAM_DIR}/${_program}")
endforeach()

# The menu entry names the installed program by its full path, so it starts
# even when the prefix's bin folder is not on the desktop session's PATH.
file(READ "${PBX_DESKTOP_TEMPLATE}" _entry)
string(REPLACE "@PBX_EXEC@" "${CMAKE_INSTALL_PREFIX}/bin/pbxguide" _entry "${_entry}")
file(MAKE_DIRECTORY "${_root}/share/applications")
file(WRITE "${_root}/share/applications/pbxguide.desktop" "${_entry}")
message(STATUS "Installing: ${_root}/share/applications/pbxguide.desktop")

# A fresh data file, only where none is: reinstalling keeps the site's data.
# A staged install (DESTDIR, packages) ships no data file; the package makes
# it after unpacking.
if("$ENV{DESTDIR}" STREQUAL "")
  set(_data "${_root}/${PBX_PROGRAM_DIR}/price.mdb")
  if(IS_SYMLINK "${_data}" AND NOT EXISTS "${_data}")
    # A link to nothing is the site's to mend: said, left alone, and the install goes on.
    file(READ_SYMLINK "${_data}" _target)
    message(WARNING "${_data} is a link to nothing (${_target}); no data file made")
  elseif(EXISTS "${_data}")
    message(STATUS "Keeping: ${_data}")
  else()
    execute_process(COMMAND "${PBX_MAKE_PRICEDB}" --if-absent "${_data}" RESULT_VARIABLE _result)
    if(NOT _result EQUAL 0)
      message(FATAL_ERROR "could not make ${_data}")
    endif()
    message(STATUS "Installing: ${_data} (a fresh data file)")
  endif()
endif()
