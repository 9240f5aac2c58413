#include "platform/win32/Win32SerialPort.h"

#include <windows.h>

#include "platform/Clock.h"
#include "platform/win32/Wide.h"

namespace kvw {

namespace {

constexpr DWORD kQueueBytes = 1024;

HANDLE PortHandle(void* handle)
{
    return static_cast<HANDLE>(handle);
}

} // namespace

PortOpenStatus OpenStatusFromWin32Error(unsigned long error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_UNIT:
        return PortOpenStatus::NoDevice;
    // A COM port opened by another program refuses every further open with access denied.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
        return PortOpenStatus::Busy;
    default:
        return PortOpenStatus::Failed;
    }
}

Win32SerialPort::~Win32SerialPort()
{
    Close();
}

PortOpenStatus Win32SerialPort::Open(const std::string& devicePath)
{
    Close();
    std::optional<std::wstring> name = WideFromUtf8(devicePath);
    if (!name)
        return PortOpenStatus::NoDevice;
    // No sharing: the port is this program's alone while it is open.
    HANDLE port = ::CreateFileW(name->c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        return OpenStatusFromWin32Error(::GetLastError());
    handle_ = port;
    if (!ConfigureLine()) {
        Close();
        return PortOpenStatus::Failed;
    }
    Purge();
    return PortOpenStatus::Open;
}

bool Win32SerialPort::ConfigureLine()
{
    DCB line {};
    line.DCBlength = sizeof line;
    if (!::GetCommState(PortHandle(handle_), &line))
        return false; // not a communications device
    line.BaudRate = CBR_115200;
    line.ByteSize = 8;
    line.StopBits = ONESTOPBIT;
    line.Parity = NOPARITY;
    line.fBinary = TRUE;
    line.fParity = FALSE;
    line.fOutxCtsFlow = FALSE;
    line.fOutxDsrFlow = FALSE;
    line.fDsrSensitivity = FALSE;
    line.fOutX = FALSE;
    line.fInX = FALSE;
    line.fNull = FALSE;
    line.fAbortOnError = FALSE;
    // The driver raises DTR and RTS itself and keeps them up; a real adapter needs them on.
    line.fDtrControl = DTR_CONTROL_ENABLE;
    line.fRtsControl = RTS_CONTROL_ENABLE;
    if (!::SetCommState(PortHandle(handle_), &line))
        return false;
    ::SetupComm(PortHandle(handle_), kQueueBytes, kQueueBytes);
    return SetTimeouts(kLinkRead);
}

void Win32SerialPort::Close()
{
    if (handle_)
        ::CloseHandle(PortHandle(handle_));
    handle_ = nullptr;
    firstByte_.reset();
}

bool Win32SerialPort::SetBitRate(uint32_t rate)
{
    DCB line {};
    line.DCBlength = sizeof line;
    if (!handle_ || rate == 0 || !::GetCommState(PortHandle(handle_), &line))
        return false;
    line.BaudRate = rate;
    return ::SetCommState(PortHandle(handle_), &line) != 0;
}

void Win32SerialPort::DiscardOutput()
{
    if (handle_)
        ::PurgeComm(PortHandle(handle_), PURGE_TXABORT | PURGE_TXCLEAR);
}

void Win32SerialPort::Purge()
{
    if (!handle_)
        return;
    firstByte_.reset();
    ::ClearCommError(PortHandle(handle_), nullptr, nullptr);
    // Only unread input is stale. A blocking write has handed its bytes over; clearing the
    // output queue could drop the tail of the last send before it leaves the adapter.
    ::PurgeComm(PortHandle(handle_), PURGE_RXABORT | PURGE_RXCLEAR);
    ::ClearCommBreak(PortHandle(handle_));
}

std::optional<size_t> Win32SerialPort::Write(std::span<const uint8_t> bytes)
{
    if (!handle_)
        return std::nullopt;
    DWORD written = 0;
    if (!::WriteFile(PortHandle(handle_), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        return std::nullopt;
    return written;
}

std::optional<size_t> Win32SerialPort::Read(std::span<uint8_t> buffer)
{
    if (!handle_)
        return std::nullopt;
    if (buffer.empty())
        return 0;
    if (firstByte_)
        return ReadAfterFirstByte(buffer);
    return ReadWithin(buffer, kLinkRead);
}

// The driver starts its interval timer at the first byte of a call, and WaitForData's call has
// ended: the next byte is asked for alone, within the interval, and the rest then within what
// is left of the whole read's bound.
std::optional<size_t> Win32SerialPort::ReadAfterFirstByte(std::span<uint8_t> buffer)
{
    const uint64_t start = clock_.NowMs();
    buffer[0] = *firstByte_;
    firstByte_.reset();
    if (buffer.size() == 1)
        return 1;
    std::optional<size_t> second = ReadWithin(buffer.subspan(1, 1), { 0, 0, kReadIntervalMs });
    if (!second || *second == 0 || buffer.size() == 2)
        return second ? std::optional<size_t>(1 + *second) : std::nullopt;
    const uint64_t bound = static_cast<uint64_t>(TotalBoundMs(buffer.size()));
    const uint64_t spent = clock_.NowMs() - start;
    const uint32_t left = static_cast<uint32_t>(bound > spent ? bound - spent : 1);
    std::optional<size_t> rest = ReadWithin(buffer.subspan(2), { kReadIntervalMs, 0, left });
    return rest ? std::optional<size_t>(2 + *rest) : std::nullopt;
}

std::optional<size_t> Win32SerialPort::ReadWithin(std::span<uint8_t> buffer, ReadBounds bounds)
{
    DWORD got = 0;
    if (!SetTimeouts(bounds)
        || !::ReadFile(PortHandle(handle_), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
        return std::nullopt; // an unplugged adapter fails its reads
    return got;
}

// Every write is bounded by kTotalPerByteMs for each byte plus kTotalConstantMs.
bool Win32SerialPort::SetTimeouts(ReadBounds read)
{
    COMMTIMEOUTS timeouts {};
    timeouts.ReadIntervalTimeout = read.intervalMs;
    timeouts.ReadTotalTimeoutMultiplier = read.perByteMs;
    timeouts.ReadTotalTimeoutConstant = read.constantMs;
    timeouts.WriteTotalTimeoutMultiplier = kTotalPerByteMs;
    timeouts.WriteTotalTimeoutConstant = kTotalConstantMs;
    return ::SetCommTimeouts(PortHandle(handle_), &timeouts) != 0;
}

PortWait Win32SerialPort::WaitForData(int timeoutMs)
{
    if (!handle_)
        return PortWait::Gone;
    if (firstByte_)
        return PortWait::Data;
    // One byte, with only a total bound: the read returns as that byte arrives. All read
    // time-outs 0 would wait for ever, so no time at all is asked for as "return at once":
    // an interval of MAXDWORD with no total bound.
    uint8_t byte = 0;
    ReadBounds bounds
        = timeoutMs > 0 ? ReadBounds { 0, 0, static_cast<uint32_t>(timeoutMs) } : ReadBounds { MAXDWORD, 0, 0 };
    std::optional<size_t> got = ReadWithin(std::span(&byte, 1), bounds);
    if (!got)
        return PortWait::Gone;
    if (*got == 0)
        return PortWait::TimedOut;
    firstByte_ = byte;
    return PortWait::Data;
}

} // namespace kvw
