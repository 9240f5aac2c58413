#pragma once

#include <cstdint>
#include <span>

namespace kvw {

// What the program does with the blocks of one read all. The Writer sends a block again until
// the program returns the block's last byte, so a receiver can also ask for a block again by
// returning another byte.
class ReadAllBlocks {
public:
    virtual ~ReadAllBlocks() = default;

    // One reading of the block at offset: true to confirm it, false to have it sent again.
    virtual bool Take(uint32_t offset, std::span<const uint8_t> block) = 0;

    // The Writer's answer to the confirmation (confirmed) or the request: it moved on to the next
    // block, or it sends this one again.
    virtual void Answered(uint32_t /*offset*/, bool /*confirmed*/, bool /*movedOn*/) { }

    // A reading of the block at offset came short: a line error, which the exchange has sent
    // again without handing it in.
    virtual void CameShort(uint32_t /*offset*/) { }
};

} // namespace kvw
