# The shared audio ring, its sample routines, the loop-back queue, the client-interface records and the
# driver's shared memory with its driver files and client thread registrations.
tl_add_test(NAME tl_usbdriver_ioctl_tests LABEL usbdrv_ioctl
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AudioRingTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DriverSharedMemoryTests.cpp
  LIBS tl_usbdriver)
