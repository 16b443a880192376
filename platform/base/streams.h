// C streams made in memory, for files the kernel serves and for text-mode reads.
#pragma once

#include <cstddef>
#include <cstdio>

namespace base {

// A read-only stream over a copy of data.
FILE* open_memory_stream(char const* data, std::size_t size);
// A read-only stream over binary that reads CR LF as LF; closing it closes binary.
FILE* open_folding_stream(FILE* binary);

}
