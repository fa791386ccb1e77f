#include "platform/memory/freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace FreedMemory {

void release()
{
#if defined(__GLIBC__)
    // glibc keeps freed memory in its arenas, also between chunks still in use, where the
    // heap's top never shrinks; this madvises every free page away.
    malloc_trim(0);
#endif
}

} // namespace FreedMemory
