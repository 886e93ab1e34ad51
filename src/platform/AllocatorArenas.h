#pragma once

// The C allocator may give every thread that allocates an arena of its own,
// each reserving 64 MB of address space: across the compositor's, the
// readers' and the libraries' threads that is gigabytes, all of it counted
// by a limit on address space (ulimit -v) though hardly any is used. Capped
// once at start-up, before the threads begin, the threads share a few.

namespace ferno::allocatorArenas {

// The cap for a machine with that many cores.
int capFor(unsigned cores);
// Applies capFor(the machine's cores), unless MALLOC_ARENA_MAX already says
// what the user wants. Returns the cap applied, 0 when none was.
int capAtStartup();
// Hands the memory freed inside the arenas back to the system, as after a
// large document closes: the allocator keeps freed pages for reuse, so the
// process would stay as large as the document made it. Nothing where the
// allocator cannot.
void returnFreedMemory();

} // namespace ferno::allocatorArenas
