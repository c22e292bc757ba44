#include "base/HeapPolicy.h"

#include <malloc.h>

namespace platform {

bool HeapPolicy::returnLargeBlocks()
{
    // A threshold set by hand is also one the library no longer moves.
    return mallopt(M_MMAP_THRESHOLD, int(LargeBlockBytes)) == 1;
}

} // namespace platform
