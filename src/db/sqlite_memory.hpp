// SQLite's memory, through a small cache in front of the C library's
// allocator. The SQLite this program links is built without its own
// small-block allocator (lookaside), so every statement step, trigger frame
// and savepoint journal page (four to five 1 KiB pieces per page, taken and
// given back by every statement that fires a trigger) is a malloc and a free;
// a bulk write spends about a fifth of its time there. Here each thread keeps
// the blocks SQLite gives back, by size class, and hands them out again.
//
// The blocks are ordinary heap blocks with a 16-byte head: one freed on
// another thread than the one that took it goes into that thread's cache.
// A thread keeps at most 1 MiB of one class and 8 MiB in all; the rest goes
// back to the heap at once, and all of it when the thread ends. Requests over
// 64 KiB are not cached.
#pragma once

namespace qv::db {

// Makes these SQLite's memory methods. Must come before SQLite starts (the
// first connection opens it); after that, or in a sanitizer build (whose
// allocator must see every free to find misuse), it does nothing and SQLite
// keeps the plain allocator. True when the methods are SQLite's. The first
// call also sets how the C library's heap grows for the whole process, in
// steps fit for threads that allocate at once (see the source).
bool install_sqlite_memory();

// True once install_sqlite_memory has made them SQLite's.
bool sqlite_memory_installed();

}  // namespace qv::db
