#include "platform/win32/Win32SerialPort.h"

#include <windows.h>

#include "platform/win32/Wide.h"

namespace kvw {

namespace {

constexpr DWORD kQueueBytes = 1024;

HANDLE Native(void* handle)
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
    if (!::GetCommState(Native(handle_), &line))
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
    if (!::SetCommState(Native(handle_), &line))
        return false;
    ::SetupComm(Native(handle_), kQueueBytes, kQueueBytes);
    return SetReadTimeouts(kReadIntervalMs, kTotalConstantMs);
}

// Every read ends when its bytes have arrived, when intervalMs pass between two bytes, or after
// kTotalPerByteMs per requested byte plus constantMs; every write is bounded the same way.
bool Win32SerialPort::SetReadTimeouts(uint32_t intervalMs, uint32_t constantMs)
{
    COMMTIMEOUTS timeouts {};
    timeouts.ReadIntervalTimeout = intervalMs;
    timeouts.ReadTotalTimeoutMultiplier = kTotalPerByteMs;
    timeouts.ReadTotalTimeoutConstant = constantMs;
    timeouts.WriteTotalTimeoutMultiplier = kTotalPerByteMs;
    timeouts.WriteTotalTimeoutConstant = kTotalConstantMs;
    return ::SetCommTimeouts(Native(handle_), &timeouts) != 0;
}

void Win32SerialPort::Close()
{
    if (handle_)
        ::CloseHandle(Native(handle_));
    handle_ = nullptr;
    firstByte_.reset();
}

bool Win32SerialPort::SetBitRate(uint32_t rate)
{
    DCB line {};
    line.DCBlength = sizeof line;
    if (!handle_ || rate == 0 || !::GetCommState(Native(handle_), &line))
        return false;
    line.BaudRate = rate;
    return ::SetCommState(Native(handle_), &line) != 0;
}

void Win32SerialPort::Purge()
{
    if (!handle_)
        return;
    firstByte_.reset();
    ::ClearCommError(Native(handle_), nullptr, nullptr);
    // Only unread input is stale. A blocking write has handed its bytes over; clearing the
    // output queue could drop the tail of the last send before it leaves the adapter.
    ::PurgeComm(Native(handle_), PURGE_RXABORT | PURGE_RXCLEAR);
    ::ClearCommBreak(Native(handle_));
}

std::optional<size_t> Win32SerialPort::Write(std::span<const uint8_t> bytes)
{
    if (!handle_)
        return std::nullopt;
    DWORD written = 0;
    if (!::WriteFile(Native(handle_), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        return std::nullopt;
    return written;
}

std::optional<size_t> Win32SerialPort::Read(std::span<uint8_t> buffer)
{
    if (!handle_)
        return std::nullopt;
    if (buffer.empty())
        return 0;
    if (!firstByte_)
        return ReadFromDriver(buffer);
    // The byte WaitForData took counts as the first of this read; the rest keep the same
    // total bound, so the read takes no longer than one that found the byte itself.
    buffer[0] = *firstByte_;
    firstByte_.reset();
    if (buffer.size() == 1)
        return 1;
    if (!SetReadTimeouts(kReadIntervalMs, kTotalConstantMs + kTotalPerByteMs))
        return std::nullopt;
    std::optional<size_t> rest = ReadFromDriver(buffer.subspan(1));
    SetReadTimeouts(kReadIntervalMs, kTotalConstantMs);
    if (!rest)
        return std::nullopt;
    return 1 + *rest;
}

std::optional<size_t> Win32SerialPort::ReadFromDriver(std::span<uint8_t> buffer)
{
    DWORD got = 0;
    if (!::ReadFile(Native(handle_), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
        return std::nullopt; // an unplugged adapter fails its reads
    return got;
}

PortWait Win32SerialPort::WaitForData(int timeoutMs)
{
    if (!handle_)
        return PortWait::Gone;
    if (firstByte_)
        return PortWait::Data;
    // One byte, with only a total bound: the read returns as that byte arrives. All read
    // time-outs 0 would wait for ever, so no time at all is asked for as "return at once".
    COMMTIMEOUTS timeouts {};
    if (timeoutMs > 0)
        timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(timeoutMs);
    else
        timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.WriteTotalTimeoutMultiplier = kTotalPerByteMs;
    timeouts.WriteTotalTimeoutConstant = kTotalConstantMs;
    if (!::SetCommTimeouts(Native(handle_), &timeouts))
        return PortWait::Gone;
    uint8_t byte = 0;
    DWORD got = 0;
    bool read = ::ReadFile(Native(handle_), &byte, 1, &got, nullptr);
    SetReadTimeouts(kReadIntervalMs, kTotalConstantMs);
    if (!read)
        return PortWait::Gone;
    if (got == 0)
        return PortWait::TimedOut;
    firstByte_ = byte;
    return PortWait::Data;
}

} // namespace kvw
