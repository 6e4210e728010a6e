#pragma once

namespace platform {

// Stand-in for a heap that gives freed pages back by itself. The C library
// keeps memory freed in the middle of its heap for later allocations, where
// the system still counts it as the program's: a window's or a page's pixels
// given back would stay held. Asked for when something has let a large part
// of its memory go; done once, a second after the first ask, however often
// it was asked in between. GUI thread only.
void returnFreedMemorySoon();

// The same at once.
void returnFreedMemory();

} // namespace platform
