# What `make install` puts where (PREFIX: qgpack in bin, the stubs in lib/quillgate, the
# verification class in share/quillgate, the docs and samples in share/doc/quillgate, the
# man pages in share/man/man1), and the Debian package of the same files.

# The native stub's name among the others: Debian's port name of this machine.
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" processor)
if(processor MATCHES "^(x86_64|amd64)$")
  set(QG_NATIVE_ARCHITECTURE x86_64)
elseif(processor MATCHES "^(aarch64|arm64)$")
  set(QG_NATIVE_ARCHITECTURE aarch64)
elseif(processor MATCHES "^arm")
  set(QG_NATIVE_ARCHITECTURE armhf)
elseif(processor MATCHES "^i.86$")
  set(QG_NATIVE_ARCHITECTURE i386)
elseif(processor STREQUAL "ppc64le")
  set(QG_NATIVE_ARCHITECTURE ppc64el)
else()
  set(QG_NATIVE_ARCHITECTURE ${processor})
endif()

install(TARGETS qgpack RUNTIME DESTINATION bin)
# An installed qgpack finds the stubs in ../lib/quillgate, each named by its architecture.
install(PROGRAMS $<TARGET_FILE:qglaunch> DESTINATION lib/quillgate
        RENAME qglaunch-${QG_NATIVE_ARCHITECTURE})
# The cross stubs that `make stubs` has built; `make package` builds them all first.
foreach(architecture aarch64 armhf i386 ppc64el s390x riscv64)
  if(NOT architecture STREQUAL QG_NATIVE_ARCHITECTURE)
    install(PROGRAMS ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/qglaunch-${architecture}
            DESTINATION lib/quillgate OPTIONAL)
  endif()
endforeach()
install(FILES ${QG_VERIFY_JAR} DESTINATION share/quillgate)
install(FILES README.md DESTINATION share/doc/quillgate)
# The manual keeps its folder, so that the README's links to docs/ hold where it is installed.
install(DIRECTORY docs/ DESTINATION share/doc/quillgate/docs PATTERN man EXCLUDE)
install(DIRECTORY samples/ DESTINATION share/doc/quillgate/samples
        PATTERN CMakeLists.txt EXCLUDE)
# The sample wizard's archive, so that the sample packs without a build tree.
install(FILES ${QG_SAMPLE_ARCHIVE} DESTINATION share/doc/quillgate/samples/hello)

# `make package`: a .deb in the build directory. Only qgpack is linked dynamically, so the
# dependencies that dpkg-shlibdeps computes are its own; the stubs are static.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillgate)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGE_CONTACT "Quillgate developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "packs a Java setup wizard into one native launcher file")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
qgpack appends a setup wizard, its JVM description files and its scripts to a static
launcher stub. The launcher file that results finds or installs a Java runtime and
starts the wizard. Stubs for x86-64, aarch64, armhf, i386, ppc64el, s390x and riscv64.")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
