# What gets installed and how CPack packs it: a .deb, an .rpm and a .tar.gz on Linux, a .zip on
# Windows. Every archive is reproducible: time stamps come from the last commit (or from
# SOURCE_DATE_EPOCH when the builder sets it), never from the clock or the builder's umask.

# The release's moment: the builder's SOURCE_DATE_EPOCH; else, in a source tarball, the time
# that git archive wrote into packaging/commit-time; else, in a git checkout of this project,
# the last commit's time. The tarball's own time stamps are that commit's time too.
set(CALGRID_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(CALGRID_SOURCE_DATE_EPOCH STREQUAL "")
  file(STRINGS "${PROJECT_SOURCE_DIR}/packaging/commit-time" archived_time LIMIT_COUNT 1)
  if(archived_time MATCHES "^[0-9]+$")
    set(CALGRID_SOURCE_DATE_EPOCH "${archived_time}")
  endif()
endif()
if(CALGRID_SOURCE_DATE_EPOCH STREQUAL "")
  find_package(Git QUIET)
  if(GIT_FOUND)
    # Only this project's own checkout: a tarball unpacked inside another repository must not
    # take that repository's last commit.
    execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel
                    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                    OUTPUT_VARIABLE git_top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    file(REAL_PATH "${PROJECT_SOURCE_DIR}" source_dir)
    if(git_top)
      file(REAL_PATH "${git_top}" git_top)
    endif()
    if(git_top STREQUAL source_dir)
      execute_process(COMMAND "${GIT_EXECUTABLE}" log -1 --format=%ct
                      WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                      OUTPUT_VARIABLE CALGRID_SOURCE_DATE_EPOCH
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
endif()
if(CALGRID_SOURCE_DATE_EPOCH STREQUAL "")
  message(WARNING "Neither SOURCE_DATE_EPOCH, nor a source tarball, nor a git checkout: the "
                  "manual and the packages carry today's date and are not reproducible")
  string(TIMESTAMP CALGRID_SOURCE_DATE_EPOCH "%s" UTC)
endif()
# string(TIMESTAMP) reads SOURCE_DATE_EPOCH from the environment.
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} "${CALGRID_SOURCE_DATE_EPOCH}")
string(TIMESTAMP CALGRID_RELEASE_DATE "%Y-%m-%d" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")

# The top entry of the changelog, which the Debian package is built from too, is the release
# being packed, whatever its Debian revision; so are the newest release in NEWS and the version
# in the rpm spec file.
file(STRINGS "${PROJECT_SOURCE_DIR}/debian/changelog" changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^calgrid \\(${PROJECT_VERSION}-[0-9]+\\) ")
  message(FATAL_ERROR "debian/changelog begins with \"${changelog_top}\", "
                      "not with an entry for calgrid ${PROJECT_VERSION}")
endif()
file(STRINGS "${PROJECT_SOURCE_DIR}/NEWS" news_top REGEX "^[0-9]" LIMIT_COUNT 1)
if(NOT news_top MATCHES "^${PROJECT_VERSION} ")
  message(FATAL_ERROR "NEWS begins with the release \"${news_top}\", not with ${PROJECT_VERSION}")
endif()
file(STRINGS "${PROJECT_SOURCE_DIR}/packaging/calgrid.spec" spec_version REGEX "^Version:")
if(NOT spec_version MATCHES "^Version:[ \t]+${PROJECT_VERSION}$")
  message(FATAL_ERROR "packaging/calgrid.spec has \"${spec_version}\", "
                      "not the version ${PROJECT_VERSION}")
endif()

# Where the release artifacts go: the source tarball (the source_tarball target) and, on Linux,
# every package (the dist target).
set(CALGRID_DIST_DIR "${PROJECT_BINARY_DIR}/dist" CACHE PATH "Where the dist target puts every artifact")
add_custom_target(source_tarball
  COMMAND "${PROJECT_SOURCE_DIR}/scripts/make-source-tarball" "${PROJECT_SOURCE_DIR}"
          "${PROJECT_VERSION}" "${CALGRID_DIST_DIR}"
  VERBATIM)

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

include(GNUInstallDirs)
set(CPACK_PACKAGE_NAME calgrid)
set(CPACK_PACKAGE_VENDOR "the calgrid developers")
set(CPACK_PACKAGE_CONTACT "calgrid developers <dev@calgrid.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Calendar of a month or a year as plain text, byte-exact")
set(CPACK_PACKAGE_DESCRIPTION
    "calgrid prints today's month, a month of a year or a whole year (1753 to
3999) as plain text with fixed widths and CR LF line ends, byte for byte the
same on every system. Messages go to the terminal only, never into a
redirected calendar.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake")

if(WIN32)
  # The Windows release is one zip: the program beside its two texts, nothing to install.
  install(TARGETS calgrid RUNTIME DESTINATION .)
  install(FILES README.md LICENSE DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  # win64 or win32, by the width of the program's pointers.
  math(EXPR windows_bits "${CMAKE_SIZEOF_VOID_P} * 8")
  set(CPACK_PACKAGE_FILE_NAME "calgrid-${PROJECT_VERSION}-win${windows_bits}")
  configure_file(packaging/CPackProjectConfig.cmake.in CPackProjectConfig.cmake @ONLY)
  include(CPack)
  return()
endif()

# The manual: version and date filled in, compressed as Debian wants it, without a name or a
# time in the gzip header.
configure_file(man/calgrid.1.in calgrid.1 @ONLY)
find_program(GZIP_PROGRAM gzip REQUIRED)
set(doc_sources "${PROJECT_BINARY_DIR}/calgrid.1" "${PROJECT_SOURCE_DIR}/debian/changelog")
set(doc_outputs "${PROJECT_BINARY_DIR}/calgrid.1.gz" "${PROJECT_BINARY_DIR}/changelog.gz")
foreach(source output IN ZIP_LISTS doc_sources doc_outputs)
  add_custom_command(OUTPUT "${output}"
                     COMMAND "${GZIP_PROGRAM}" -9n -c "${source}" > "${output}"
                     DEPENDS "${source}" VERBATIM)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${doc_outputs})

# debian/copyright, the licence in Debian's machine-readable form, must say what LICENSE says.
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" license_lines)
list(FILTER license_lines INCLUDE REGEX "^Copyright \\(c\\) ")
list(TRANSFORM license_lines REPLACE "^Copyright \\(c\\) " "Copyright: ")
set(expected_copyright "${license_lines}")
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" license_lines)
list(FILTER license_lines EXCLUDE REGEX "^(MIT License|Copyright .*)$")
set(expected_license "License: Expat")
set(paragraph_started FALSE)
foreach(line IN LISTS license_lines)
  if(line STREQUAL "")
    if(paragraph_started)
      string(APPEND expected_license "\n .")
    endif()
  else()
    string(APPEND expected_license "\n ${line}")
    set(paragraph_started TRUE)
  endif()
endforeach()
string(REGEX REPLACE "\n \\.$" "" expected_license "${expected_license}")
file(READ "${PROJECT_SOURCE_DIR}/debian/copyright" copyright)
foreach(expected IN ITEMS "${expected_copyright}\n" "\n${expected_license}\n")
  string(FIND "${copyright}" "${expected}" found)
  if(found EQUAL -1)
    string(STRIP "${expected}" expected)
    message(FATAL_ERROR "debian/copyright does not say what LICENSE says; it lacks:\n${expected}")
  endif()
endforeach()

install(TARGETS calgrid RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (every package CPack makes) drops the compilers' .comment too, which no
# one reads at run time and lintian counts as an unneeded section. The target's own strip, so
# that a cross build's program is handled by its own CPU's tools.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/calgrid\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(FILES "${PROJECT_BINARY_DIR}/calgrid.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# A distribution's own tools install these in their own way (debhelper the copyright and the
# changelog, rpm's %license and %doc), and its build turns this off.
option(CALGRID_INSTALL_DOCS "Install the copyright, the changelog, NEWS, README.md and LICENSE" ON)
if(CALGRID_INSTALL_DOCS)
  # Copies made in the build tree, like the other files packed, so that rpmbuild, which only
  # lowers a newer time stamp to the release's moment, finds none older in a fresh clone.
  configure_file(debian/copyright copyright COPYONLY)
  configure_file(LICENSE LICENSE COPYONLY)
  configure_file(NEWS NEWS COPYONLY)
  configure_file(README.md README.md COPYONLY)
  install(FILES "${PROJECT_BINARY_DIR}/copyright" "${PROJECT_BINARY_DIR}/changelog.gz"
                "${PROJECT_BINARY_DIR}/NEWS" "${PROJECT_BINARY_DIR}/README.md"
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Where rpm-based systems, and most others, keep a package's licence. Not in the .deb: there
  # the copyright file is the licence, and lintian takes a second one for a mistake.
  install(FILES "${PROJECT_BINARY_DIR}/LICENSE"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/licenses/${PROJECT_NAME} COMPONENT license)
endif()

set(CPACK_GENERATOR DEB RPM TGZ)
# The architecture as Debian names it, of the CPU that the compiler builds for, which need not be
# the machine's own; a cross toolchain file sets it for its target. It is read from the
# compiler's target triplet and pointer size, so that no tool of Debian's is needed to name it.
# Where it is not known, packing a .deb stops with a message that says so.
if(NOT CALGRID_DEBIAN_ARCHITECTURE AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(target_triplet "${CMAKE_CXX_COMPILER_TARGET}")
  if(NOT target_triplet)
    # With the build's flags, which may name another target (clang's --target).
    separate_arguments(compiler_flags NATIVE_COMMAND "${CMAKE_CXX_FLAGS}")
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" ${compiler_flags} -dumpmachine
                    OUTPUT_VARIABLE target_triplet OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  # Triplet, pointer size in bytes, Debian architecture. The first match wins; gcc -m32 keeps
  # its 64-bit triplet and is told apart by its pointers.
  set(debian_architectures
      "^x86_64-.*-gnux32$ 4 x32"
      "^x86_64- 8 amd64"
      "^(x86_64|i[3-6]86)- 4 i386"
      "^aarch64- 8 arm64"
      "^arm.*-(gnu|musl)eabihf$ 4 armhf"
      "^arm.*-(gnu|musl)eabi$ 4 armel"
      "^riscv64- 8 riscv64"
      "^s390x- 8 s390x"
      "^powerpc64le- 8 ppc64el"
      "^mips64el- 8 mips64el"
      "^loongarch64- 8 loong64")
  foreach(entry IN LISTS debian_architectures)
    string(REPLACE " " ";" entry "${entry}")
    list(GET entry 0 triplet_pattern)
    list(GET entry 1 pointer_size)
    list(GET entry 2 architecture)
    if(target_triplet MATCHES "${triplet_pattern}" AND CMAKE_SIZEOF_VOID_P EQUAL pointer_size)
      set(CALGRID_DEBIAN_ARCHITECTURE "${architecture}")
      break()
    endif()
  endforeach()
  if(NOT CALGRID_DEBIAN_ARCHITECTURE)
    message(STATUS "calgrid: no Debian architecture is known for the target \"${target_triplet}\" "
                   "(${CMAKE_SIZEOF_VOID_P}-byte pointers); set CALGRID_DEBIAN_ARCHITECTURE "
                   "to pack a .deb")
  endif()
endif()
if(CALGRID_DEBIAN_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${CALGRID_DEBIAN_ARCHITECTURE}")
endif()
# Named by the same architecture as the .deb, so that each archive pairs with its package.
if(CALGRID_DEBIAN_ARCHITECTURE)
  set(CPACK_PACKAGE_FILE_NAME "calgrid-${PROJECT_VERSION}-linux-${CALGRID_DEBIAN_ARCHITECTURE}")
else()
  set(CPACK_PACKAGE_FILE_NAME "calgrid-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# What debian/control says. CPack 3.25 has no setting for Multi-Arch, so the field rides on the
# line of the last field CPack writes of these two, the one after it in the control file.
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://calgrid.invalid/\nMulti-Arch: foreign")
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Applications/Productivity")
set(CPACK_RPM_PACKAGE_URL "https://calgrid.invalid/")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# Directories that the system owns, not this package.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man1 /usr/share/licenses)
# The licence flagged as one, so that an install with --nodocs keeps it.
set(CPACK_RPM_USER_FILELIST "%license /usr/share/licenses/calgrid/LICENSE")
# rpmbuild's own time stamps and host name would differ from build to build.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${CPACK_PACKAGE_CONTACT}
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _build_id_links none")
if(CALGRID_LINKED_STATICALLY)
  # A static program depends on nothing; the .deb says why lintian's warning about it does not
  # apply. Only the .deb: nothing else reads it.
  install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME calgrid COMPONENT lintian EXCLUDE_FROM_ALL)
  set(CALGRID_DEB_EXTRA_COMPONENT lintian)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
else()
  # A dynamic program needs the libraries it links: let the package tools find which.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_RPM_PACKAGE_AUTOREQ ON)
endif()
configure_file(packaging/CPackProjectConfig.cmake.in CPackProjectConfig.cmake @ONLY)
include(CPack)

# Every release artifact: the source tarball, this tree's packages and those of a tree for each
# other target.
add_custom_target(dist
  COMMAND "${PROJECT_SOURCE_DIR}/scripts/make-dist" "${PROJECT_BINARY_DIR}" "${CALGRID_DIST_DIR}"
          "${CALGRID_SOURCE_DATE_EPOCH}" "${PROJECT_VERSION}"
  DEPENDS calgrid compressed_docs USES_TERMINAL VERBATIM)
