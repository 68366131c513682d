# Toolchain file for a cross build to s390x Linux, a big-endian host, with
# Debian's g++-s390x-linux-gnu; the tests run under qemu-user (Debian's
# qemu-user). Nothing of the host's is found for the target, so GoogleTest
# is built from its sources (Debian's googletest):
#   cmake -S . -B build/s390x --toolchain cmake/s390x-linux-gnu.cmake \
#     -DKOV_GTEST_SOURCE_DIR=/usr/src/googletest
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every test, and every program an end-to-end test starts, runs through this;
# -L points qemu at the target's C and C++ runtime.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/s390x-linux-gnu)
