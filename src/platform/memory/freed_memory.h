#pragma once

//! Handing memory the process freed back to the system.
namespace FreedMemory {

//! Returns the free pages of the allocator's heaps to the system, so that a large load
//! whose transient rows are gone no longer counts as resident. Costs a walk over the
//! heaps (a few milliseconds after a large project); does nothing where the C library
//! offers no way. Call it once the large work has ended, not in a loop.
void release();

} // namespace FreedMemory
