# The device functions of the DSP mixer interfaces (mixer record handling, switches, effects, stereo
# mix, user flash, output mix, set-up steps), their controller messages and foot switch, and the
# CpldByte and rate-register extras; on the rig against the simulated interfaces.
tl_add_test(NAME tl_usbdriver_mixerif_tests LABEL usbdrv_mixerif
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/UsbDriverRig.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DescriptorBuilder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MixerIfDeviceModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AjMixerIfTests.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MixerIfTests.cpp
  LIBS tl_usbdriver tl_sim_usb tl_win32_registry tl_test_util)
if(NOT TL_BUILD_TESTS)
  return()
endif()
target_include_directories(tl_usbdriver_mixerif_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/.. ${CMAKE_CURRENT_LIST_DIR})
