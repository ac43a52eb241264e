#include "app/widgets/resourcepages.h"

#include <QResource>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

namespace ResourcePages {

void release(const QResource &resource)
{
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression || !resource.data())
        return;
    const auto begin = reinterpret_cast<quintptr>(resource.data());
    const auto end = begin + quintptr(resource.size());
    // Only bytes of a file the program has loaded: their pages are the
    // file's, and dropping them loses nothing.
    Dl_info where{};
    if (dladdr(resource.data(), &where) == 0 || dladdr(reinterpret_cast<const void *>(end - 1), &where) == 0)
        return;
    const auto page = quintptr(sysconf(_SC_PAGESIZE));
    if (page == 0 || resource.size() <= 0)
        return;
    // The whole pages only: the first and last may hold other bytes in use.
    const quintptr first = (begin + page - 1) / page * page;
    const quintptr last = end / page * page;
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED);
}

} // namespace ResourcePages
