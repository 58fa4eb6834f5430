# Cross build of the launcher stub for one of the architectures below, with Debian's cross
# compiler for it (tools/ensure-deps.sh cross installs them):
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/CrossToolchain.cmake -DQG_STUB_ARCHITECTURE=NAME
# Such a build makes the stub only, named qglaunch-NAME: the tests, the Java classes and
# the tools run on the build machine and come from its native build.

# The checks of the compiler run in projects of their own, which need the name too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QG_STUB_ARCHITECTURE)

# Each stub's name (Debian's port name), the compiler's target triplet and the processor
# name CMake knows it by.
set(qg_cross_targets
    aarch64 aarch64-linux-gnu aarch64
    armhf arm-linux-gnueabihf arm
    i386 i686-linux-gnu i686
    ppc64el powerpc64le-linux-gnu ppc64le
    s390x s390x-linux-gnu s390x
    riscv64 riscv64-linux-gnu riscv64)
list(FIND qg_cross_targets "${QG_STUB_ARCHITECTURE}" qg_at)
math(EXPR qg_names "${qg_at} % 3")
if(qg_at LESS 0 OR NOT qg_names EQUAL 0)
  message(FATAL_ERROR "QG_STUB_ARCHITECTURE is '${QG_STUB_ARCHITECTURE}'; a cross build takes "
                      "aarch64, armhf, i386, ppc64el, s390x or riscv64.")
endif()
math(EXPR qg_triplet_at "${qg_at} + 1")
math(EXPR qg_processor_at "${qg_at} + 2")
list(GET qg_cross_targets ${qg_triplet_at} qg_triplet)
list(GET qg_cross_targets ${qg_processor_at} CMAKE_SYSTEM_PROCESSOR)

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${qg_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${qg_triplet}-g++)

# Libraries and headers come from the cross compiler's own tree, programs from the build
# machine.
set(CMAKE_FIND_ROOT_PATH /usr/${qg_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
