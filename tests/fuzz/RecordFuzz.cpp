#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/RecordFile.h"

namespace {

// Any text reads without harm; the bytes come in a buffer of their exact size, so that the
// address sanitizer sees a read past the end.
void ReadAnyText(const uint8_t* data, size_t size)
{
    const std::vector<char> bytes(data, data + size);
    kvw::ParseRecord(std::string_view(bytes.data(), bytes.size()));
}

kvw::RecordItems ItemsFrom(FuzzedDataProvider& input)
{
    auto text = [&] { return input.ConsumeRandomLengthString(300); };
    kvw::RecordItems items;
    items.comPort = input.ConsumeIntegral<int32_t>();
    items.filePath = text();
    items.deviceName = text();
    items.deviceInformation = text();
    items.deviceFuseSize = input.ConsumeIntegral<int32_t>();
    items.deviceSize = input.ConsumeIntegral<uint32_t>();
    items.autoFunction = input.ConsumeIntegral<int32_t>();
    items.autoContent = text();
    items.bufferSize = input.ConsumeIntegral<uint32_t>();
    items.bufferSum = input.ConsumeIntegral<uint32_t>();
    items.bufferStartAddress = input.ConsumeIntegral<uint32_t>();
    items.bufferEndAddress = input.ConsumeIntegral<uint32_t>();
    items.fileNumber = input.ConsumeIntegral<int32_t>();
    return items;
}

} // namespace

// What the writer writes reads back to the same values, whatever the texts hold.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadAnyText(data, size);
    FuzzedDataProvider input(data, size);
    const kvw::RecordItems items = ItemsFrom(input);
    const kvw::ParsedRecord parsed = kvw::ParseRecord(kvw::FormatRecord(items));
    if (!parsed.formatOk || !(parsed.items == items))
        std::abort();
    return 0;
}
