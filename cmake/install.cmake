# Installation and the Debian package ("make package" gives korb16_VERSION_ARCH.deb).
#
# The program finds the files it ships beside itself in the build folder and, installed,
# under DATADIR/korb16 (the plug-in under LIBDIR/korb16), looked up relative to the program
# (platform/data_files.cpp). To ship another file:
#   - a file kept in resources/: add its path (relative to resources/) to KORB16_DATA_FILES;
#   - a file made at build time: add its absolute path in the build folder to
#     KORB16_GENERATED_DATA_FILES (it is installed under DATADIR/korb16 by its file name),
#     and make the target that builds it a dependency of korb16_data;
#   - another program: add its target name to KORB16_PROGRAMS;
#   - the loader plug-in (VETRA) and the GUI back end (korb16qt) go to the plug-in directory.
include(GNUInstallDirs)

set(KORB16_DATA_FILES
  help/korb16_help.txt
)
# Already beside the program in the build folder (copied at configure time or built).
set(KORB16_GENERATED_DATA_FILES
  ${PROJECT_BINARY_DIR}/KORB16Z1.REG
  ${PROJECT_BINARY_DIR}/KORB16Y1.REG
  ${PROJECT_BINARY_DIR}/KORB16X1.REG
  ${PROJECT_BINARY_DIR}/eeprog.s19
)
set(KORB16_PROGRAMS korb16 korb16-dde)

set(KORB16_PKG_DATADIR ${CMAKE_INSTALL_DATADIR}/korb16)
set(KORB16_PKG_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/korb16)

# Where an installed program looks, relative to its own directory and absolute.
file(RELATIVE_PATH _rel_data ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/korb16)
file(RELATIVE_PATH _rel_plugin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/korb16)
if(TARGET korb16_platform)
  get_target_property(_platform_type korb16_platform TYPE)
  if(_platform_type STREQUAL "STATIC_LIBRARY")
    target_compile_definitions(korb16_platform PRIVATE
      KORB16_RELATIVE_DATADIR="${_rel_data}" KORB16_RELATIVE_PLUGINDIR="${_rel_plugin}"
      KORB16_INSTALL_DATADIR="${CMAKE_INSTALL_FULL_DATADIR}/korb16"
      KORB16_INSTALL_PLUGINDIR="${CMAKE_INSTALL_FULL_LIBDIR}/korb16")
  endif()
endif()

# The shipped files beside the program in the build folder, as they will lie installed.
set(_data_outputs "")
foreach(f ${KORB16_DATA_FILES})
  set(_out ${PROJECT_BINARY_DIR}/${f})
  add_custom_command(OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/resources/${f} ${_out}
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/${f} VERBATIM)
  list(APPEND _data_outputs ${_out})
  get_filename_component(_sub ${f} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/${f} DESTINATION ${KORB16_PKG_DATADIR}/${_sub})
endforeach()
foreach(f ${KORB16_GENERATED_DATA_FILES})
  install(FILES ${f} DESTINATION ${KORB16_PKG_DATADIR})
endforeach()

# The manual page, compressed as Debian keeps them.
set(_man ${PROJECT_BINARY_DIR}/korb16.1.gz)
add_custom_command(OUTPUT ${_man}
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/korb16.1 > ${_man}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/korb16.1 VERBATIM)
add_custom_target(korb16_data ALL DEPENDS ${_data_outputs} ${_man})

foreach(p ${KORB16_PROGRAMS})
  if(TARGET ${p})
    install(TARGETS ${p} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
foreach(m VETRA korb16qt)
  if(TARGET ${m})
    install(TARGETS ${m} LIBRARY DESTINATION ${KORB16_PKG_PLUGINDIR})
  endif()
endforeach()
install(FILES ${_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/korb16.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/korb16.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korb16)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "KORB16")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Source-level debugger for 68HC16 (CPU16) microcontrollers")
set(CPACK_PACKAGE_DESCRIPTION
  "KORB16 debugs programs on 68HC16 microcontrollers through an in-circuit emulator board, or on its built-in simulated board with a CPU16 core. It has a Qt GUI and a batch console for scripts and CI checks.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "KORB16 developers <korb16@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
