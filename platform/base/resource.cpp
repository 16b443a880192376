// Resource lookup over the table the program links; a program without resources gets an empty one.
#include "base/resource.h"

#include <algorithm>

__attribute__((weak)) extern RESOURCETABLE const ResourceTable { 0, nullptr };

namespace base {

void const* find_resource(ULONG type, ULONG id)
{
    auto const* begin = ResourceTable.resources;
    auto const* end = begin + ResourceTable.cResources;
    auto const* it = std::find_if(begin, end, [&](RESOURCE const& r) { return r.type == type && r.id == id; });
    return it == end ? nullptr : it->data;
}

}
