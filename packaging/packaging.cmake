# What `cmake --install` puts where (any prefix, any DESTDIR), and the Debian
# package that `cpack -G DEB` makes of it (scripts/package-deb drives both).

set(package_name dos-utilities)
set(package_data_directory ${CMAKE_INSTALL_DATADIR}/${package_name})
set(package_doc_directory ${CMAKE_INSTALL_DATADIR}/doc/${package_name})
set(packaging_directory ${PROJECT_SOURCE_DIR}/packaging)

# ---- The programs: --help and --version, then bin/.
add_library(program_command_line INTERFACE)
target_include_directories(program_command_line INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_definitions(program_command_line INTERFACE DOS_UTILITIES_VERSION="${PROJECT_VERSION}")

set(installed_programs zor zor-no-printer-check kalmo quilldex lasergraphy)
foreach(program ${installed_programs})
  target_link_libraries(${program} PRIVATE program_command_line)
  target_compile_definitions(${program} PRIVATE PROGRAM_NAME="${program}")
endforeach()
install(TARGETS ${installed_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The page renderer's module, loaded by the programs at their first pdf: or
# png: job from beside bin/.
get_property(page_render_module_directory GLOBAL PROPERTY page_render_module_directory)
install(TARGETS page_render_module LIBRARY DESTINATION ${page_render_module_directory})

# ---- The shipped data: zor's network, quilldex's sample tables, kalmo's loop.
install(FILES ${PROJECT_SOURCE_DIR}/data/ZOR.DAT DESTINATION ${package_data_directory})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/tables DESTINATION ${package_data_directory})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/examples/kalmo-loop.sh DESTINATION ${package_data_directory})

# ---- The manual pages, with this version, compressed as Debian keeps them;
# the second build of zor shares zor's page.
set(manual_pages zor.1 kalmo.1 quilldex.1 lasergraphy.1 dos-utilities.7)
set(compressed_pages)
foreach(page ${manual_pages})
  set(configured ${PROJECT_BINARY_DIR}/man/configured/${page})
  configure_file(${PROJECT_SOURCE_DIR}/man/${page} ${configured} @ONLY)
  set(compressed ${PROJECT_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND gzip -9n -c ${configured} > ${compressed}
    DEPENDS ${configured})
  list(APPEND compressed_pages ${compressed})
  string(REGEX MATCH "[0-9]$" section ${page})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${compressed_pages})
file(CREATE_LINK zor.1.gz ${PROJECT_BINARY_DIR}/man/zor-no-printer-check.1.gz SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/man/zor-no-printer-check.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# ---- The documentation. The Debian changelog's newest entry must be this
# release: the version itself is set only by project() above.
file(STRINGS ${packaging_directory}/debian/changelog newest_entry LIMIT_COUNT 1)
if(NOT newest_entry MATCHES "^${package_name} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog has no entry for version ${PROJECT_VERSION} at its top")
endif()
set(debian_changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
add_custom_command(OUTPUT ${debian_changelog}
  COMMAND gzip -9n -c ${packaging_directory}/debian/changelog > ${debian_changelog}
  DEPENDS ${packaging_directory}/debian/changelog)
add_custom_target(debian_changelog ALL DEPENDS ${debian_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
              ${packaging_directory}/debian/copyright ${debian_changelog}
        DESTINATION ${package_doc_directory})
foreach(folder zor kalmo quilldex lasergraphy data)
  install(FILES ${PROJECT_SOURCE_DIR}/${folder}/README.md DESTINATION ${package_doc_directory}/${folder})
endforeach()

# ---- The login service of the resident handler (installed, not enabled).
# The prefix is known only when installing (`cmake --install --prefix P`), so
# the unit is made then: it starts the program where it was installed, and it
# goes where systemd's user manager looks under that prefix (share/systemd/user
# is read for /usr/local and ~/.local alike; Debian keeps units in /usr/lib).
install(CODE "set(lasergraphy_unit_source \"${packaging_directory}/lasergraphy.service\")
  set(lasergraphy_unit_build \"${PROJECT_BINARY_DIR}/packaging/installed\")
  set(installed_bin_directory \"${CMAKE_INSTALL_BINDIR}\")")
install(CODE [[
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(unit_directory "${CMAKE_INSTALL_PREFIX}/lib/systemd/user")
  else()
    set(unit_directory "${CMAKE_INSTALL_PREFIX}/share/systemd/user")
  endif()
  # Quoted for systemd, so that a prefix may hold blanks; % starts a specifier.
  set(program "${CMAKE_INSTALL_PREFIX}/${installed_bin_directory}/lasergraphy")
  string(REPLACE "\\" "\\\\" program "${program}")
  string(REPLACE "\"" "\\\"" program "${program}")
  string(REPLACE "%" "%%" program "${program}")
  set(LASERGRAPHY_PROGRAM "\"${program}\"")
  configure_file("${lasergraphy_unit_source}" "${lasergraphy_unit_build}/lasergraphy.service" @ONLY)
  file(INSTALL "${lasergraphy_unit_build}/lasergraphy.service" DESTINATION "${unit_directory}")
]])

# ---- The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${package_name})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The dos-utilities authors")
set(CPACK_PACKAGE_CONTACT "The dos-utilities authors <dos-utilities@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "four DOS-era text utilities for the Linux terminal")
set(CPACK_PACKAGE_DESCRIPTION [=[Four small programs from the DOS era, rebuilt for an 80 x 25 terminal and
behaving as they did on the PC's text screen:
 - zor, a road route planner over a network of US cities and highways;
 - kalmo, a program menu of 104 entries that writes the chosen entry's
   commands into PROGRAM.BAT for a loop script to run;
 - quilldex, a converter from dBASE tables (*.DBF) to fixed-width text;
 - lasergraphy, a resident print-screen handler that prints the screens
   of the other three on a PCL laser printer.
The platform settings are described in dos-utilities(7).]=])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
