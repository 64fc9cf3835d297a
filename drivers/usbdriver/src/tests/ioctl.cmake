# The shared audio ring, its sample routines, the loop-back queue, the client-interface records and the
# driver's shared memory with its driver files and client thread registrations; opens by file name on
# the rig.
tl_add_test(NAME tl_usbdriver_ioctl_tests LABEL usbdrv_ioctl
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/AudioRingTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DriverSharedMemoryTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/UsbDriverRig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OpenTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IoctlTableTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DeviceControlCodesTests.cpp
  LIBS tl_usbdriver tl_sim_usb tl_win32_registry tl_test_util)
if(NOT TL_BUILD_TESTS)
  return()
endif()
target_include_directories(tl_usbdriver_ioctl_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/.. ${CMAKE_CURRENT_LIST_DIR})
