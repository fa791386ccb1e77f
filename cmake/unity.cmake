# Unity builds: each library's sources compiled in batches, so the headers they share are
# parsed once per batch instead of once per file. Clean builds get faster; a one-file change
# recompiles its batch.
option(VANTOLY_UNITY "Compile each library's sources in batches" OFF)

# vantoly_unity(<target>)
function(vantoly_unity target)
    if(VANTOLY_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
        # A batch includes its files' sources, so GCC takes their file-local types used in a
        # header's templates for a header's own.
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
endfunction()
