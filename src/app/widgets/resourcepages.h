#pragma once

class QResource;

// The program's resources lie in its own file, read in place. A large one
// read once (a picture turned into an image of its own) would keep its pages
// in the program's memory for the whole run: they are let go once read, and
// come back from the system's file cache should it be read again.
namespace ResourcePages {

// Lets go of the whole pages the resource's bytes fill. Does nothing for a
// resource stored packed, or one that does not lie in the program's files
// (one registered from memory, say, whose pages would be lost).
void release(const QResource &resource);

} // namespace ResourcePages
