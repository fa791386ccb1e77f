// Compiled only to build the precompiled headers of cmake/precompiled.cmake.
