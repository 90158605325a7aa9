#pragma once
// A hint for the few buffers of a load that grow with the data file: the pre-passed text, the
// padded copy and the parser's string buffer. Each is written once from start to end in fresh
// memory, and with pages of 4 KiB a 10 MB file costs thousands of page faults per buffer, about
// as much CPU as its JSON parse. Where the system backs memory with 2 MiB pages on request
// (Linux with transparent huge pages set to "madvise" or "always"), the whole 2 MiB pieces of
// such a buffer are asked for that way. Elsewhere, and for small buffers, nothing happens; the
// hint never changes what the memory holds.

#include <cstddef>

namespace kaiwa::game {

// Buffers below this gain nothing worth a hint: the shipped data file is a tenth of it.
inline constexpr size_t kHugePageHintMinimum = size_t{4} << 20;

// Asks for huge pages for the whole 2 MiB pieces of [data, data + size) when size is at least
// kHugePageHintMinimum.
void adviseHugePages(void* data, size_t size);

}  // namespace kaiwa::game
