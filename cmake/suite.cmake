# Helpers that declare the suite's libraries and programs by convention, so that a new
# routine or program needs only its source file.

set(SUITE_PROGRAMS "" CACHE INTERNAL "")

# suite_library(folder deps...): all .cpp files of the folder, or an interface library
# while the folder has none yet.
function(suite_library folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(sources)
    add_library(${folder} STATIC ${sources})
    target_include_directories(${folder} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${folder} PUBLIC ${ARGN})
  else()
    add_library(${folder} INTERFACE)
    target_include_directories(${folder} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${folder} INTERFACE ${ARGN})
  endif()
endfunction()

# suite_runtime(target): a fully static executable, so that starting a program maps and
# relocates no shared library (a sanitized build keeps the shared runtime its
# sanitizers expect).
function(suite_runtime target)
  if(NOT SUITE_SANITIZE)
    target_link_options(${target} PRIVATE -static)
  endif()
endfunction()

# suite_program(name folder): the executable <name> around <folder>/<name>.cpp, which
# defines int <name>_main(); declared only once that file exists. It is installed into
# bin/ of the prefix. Its main answers any argument with the program's usage (the
# programs take none) before anything else runs.
function(suite_program name folder)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${folder}/${name}.cpp)
    set(stub ${CMAKE_BINARY_DIR}/stubs/${name}_stub.cpp)
    file(WRITE ${stub}.in
      "#include \"platform/console.h\"\nint ${name}_main();\n"
      "int main(int argc, char** argv) { return plat::run(${name}_main, \"${name}\", argc, argv); }\n")
    configure_file(${stub}.in ${stub} COPYONLY)
    add_executable(${name} ${stub})
    target_link_libraries(${name} PRIVATE ${folder})
    suite_runtime(${name})
    install(TARGETS ${name} RUNTIME DESTINATION bin)
    set(SUITE_PROGRAMS ${SUITE_PROGRAMS} ${name} CACHE INTERNAL "")
  endif()
endfunction()
