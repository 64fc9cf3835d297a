# The descriptor model, its device data description and the per-device fix-ups. The fix-ups are
# also checked on the simulated instruments' own descriptors when the simulator is in the build.
set(tl_usbdriver_descriptor_sources
  ${CMAKE_CURRENT_LIST_DIR}/DescriptorBuilder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UsbDescriptorsTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DescriptorRewriteTests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResetPipeTests.cpp)
set(tl_usbdriver_descriptor_libs tl_usbdriver)
list(APPEND tl_usbdriver_descriptor_sources ${CMAKE_CURRENT_LIST_DIR}/DescriptorFixupsTests.cpp)
list(APPEND tl_usbdriver_descriptor_libs tl_sim_usb tl_test_util)
tl_add_test(NAME tl_usbdriver_descriptor_tests LABEL usbdrv_descriptors
  SOURCES ${tl_usbdriver_descriptor_sources}
  LIBS ${tl_usbdriver_descriptor_libs})
