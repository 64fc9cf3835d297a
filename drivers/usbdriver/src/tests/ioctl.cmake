# The shared audio ring, its sample routines, the loop-back queue and the client-interface records.
tl_add_test(NAME tl_usbdriver_ioctl_tests LABEL usbdrv_ioctl
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AudioRingTests.cpp
  LIBS tl_usbdriver_interface)
