# tl_add_vst2_plugin(<target> NAME <plug-in name> UNIQUE_ID <four characters>
#                    [MANUFACTURER <name>] [MANUFACTURER_CODE <four characters>] [DESCRIPTION <text>]
#                    [CATEGORY <kPlugCateg...>] [IS_SYNTH] [MIDI_INPUT] [MIDI_OUTPUT]
#                    SOURCES <files...> [LIBS <libraries...>])
#
# Builds a VST2 plug-in: a shared library exporting VSTPluginMain, made of the framework's VST2
# client compiled for this plug-in and the sources given, one of which defines createPluginFilter().
# Every other framework module comes from tl_juce. The library lands in <build>/vst as <target>.so.
set(TL_VST2_PLUGIN_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(tl_add_vst2_plugin target)
  cmake_parse_arguments(P "IS_SYNTH;MIDI_INPUT;MIDI_OUTPUT"
    "NAME;UNIQUE_ID;MANUFACTURER;MANUFACTURER_CODE;DESCRIPTION;CATEGORY" "SOURCES;LIBS" ${ARGN})
  foreach(required NAME UNIQUE_ID SOURCES)
    if(NOT P_${required})
      message(FATAL_ERROR "tl_add_vst2_plugin(${target}): ${required} is required")
    endif()
  endforeach()
  if(NOT P_MANUFACTURER)
    set(P_MANUFACTURER "Zandorix")
  endif()
  if(NOT P_MANUFACTURER_CODE)
    set(P_MANUFACTURER_CODE "Zndx")
  endif()
  if(NOT P_DESCRIPTION)
    set(P_DESCRIPTION "${P_NAME}")
  endif()
  if(NOT P_CATEGORY)
    set(P_CATEGORY kPlugCategSynth)
  endif()
  foreach(code UNIQUE_ID MANUFACTURER_CODE)
    string(LENGTH "${P_${code}}" len)
    if(NOT len EQUAL 4)
      message(FATAL_ERROR "tl_add_vst2_plugin(${target}): ${code} must be four characters")
    endif()
    string(HEX "${P_${code}}" hex_${code})
  endforeach()

  set(version "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
  math(EXPR version_code "(${PROJECT_VERSION_MAJOR} << 16) | (${PROJECT_VERSION_MINOR} << 8) | ${PROJECT_VERSION_PATCH}"
       OUTPUT_FORMAT HEXADECIMAL)

  set(client "${JUCE_MODULES_DIR}/juce_audio_plugin_client")
  set(client_sources "${client}/juce_audio_plugin_client_VST2.cpp" "${client}/juce_audio_plugin_client_utils.cpp")

  add_library(${target} MODULE ${P_SOURCES} ${client_sources})
  # The framework's own sources are not held to the house warning set.
  set_source_files_properties(${client_sources} TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS "-w")
  target_link_libraries(${target} PRIVATE tl_vst2 tl_juce ${P_LIBS})
  tl_target(${target})

  macro(_tl_flag var name)
    if(${var})
      list(APPEND defs ${name}=1)
    else()
      list(APPEND defs ${name}=0)
    endif()
  endmacro()
  set(defs
    JucePlugin_Build_VST=1 JucePlugin_Build_VST3=0 JucePlugin_Build_AU=0 JucePlugin_Build_AUv3=0
    JucePlugin_Build_AAX=0 JucePlugin_Build_Standalone=0 JucePlugin_Build_Unity=0 JucePlugin_Build_LV2=0
    JucePlugin_Enable_ARA=0 JUCE_VST3_CAN_REPLACE_VST2=0
    JucePlugin_Name="${P_NAME}"
    JucePlugin_Desc="${P_DESCRIPTION}"
    JucePlugin_Manufacturer="${P_MANUFACTURER}"
    JucePlugin_ManufacturerWebsite=""
    JucePlugin_ManufacturerEmail=""
    JucePlugin_ManufacturerCode=0x${hex_MANUFACTURER_CODE}
    JucePlugin_PluginCode=0x${hex_UNIQUE_ID}
    JucePlugin_VSTUniqueID=JucePlugin_PluginCode
    JucePlugin_VSTCategory=${P_CATEGORY}
    JucePlugin_Version=${version}
    JucePlugin_VersionString="${version}"
    JucePlugin_VersionCode=${version_code}
    JucePlugin_IsMidiEffect=0
    JucePlugin_EditorRequiresKeyboardFocus=0)
  _tl_flag(P_IS_SYNTH JucePlugin_IsSynth)
  _tl_flag(P_MIDI_INPUT JucePlugin_WantsMidiInput)
  _tl_flag(P_MIDI_OUTPUT JucePlugin_ProducesMidiOutput)
  target_compile_definitions(${target} PRIVATE ${defs})

  # Only the entry points leave the library: the framework inside stays private to each plug-in, so
  # two plug-ins in one host never share its singletons.
  set(exports "${CMAKE_CURRENT_BINARY_DIR}/${target}.exports")
  file(WRITE "${exports}" "{\n  global: VSTPluginMain; main;\n  local: *;\n};\n")
  target_link_options(${target} PRIVATE "LINKER:--version-script=${exports}")
  if(NOT TL_SANITIZE)
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME "${target}"
    LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/vst"
    LINK_DEPENDS "${exports}")
endfunction()
