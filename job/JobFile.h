#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/AutoSetNames.h"
#include "files/BufferCommands.h"
#include "job/JobResult.h"
#include "production/SerialSetting.h"

namespace kvw::job {

inline constexpr int kJobFormat = 1;
inline constexpr const char* kJobExtension = ".kvwjob";

// A file of the chip's (its information file, a command file) and its SHA-256 when the job was
// made.
struct ChipFileHash {
    std::string name; // in the chip's folder: "KV16A08.inf", "KV16A08_Erase.kcs"
    std::string sha256;

    bool operator==(const ChipFileHash&) const = default;
};

// A production job: what the engineer fixed for the line (the chip, the image, how it loads,
// the auto run, the serial numbers and the store) and the hashes that tell the files it was made
// with. Stored as TOML in NAME.kvwjob.
struct JobFile {
    int format = kJobFormat;
    std::string name;
    std::string chip;
    std::string image; // the image file's name, relative to the job's folder
    std::string imageSha256;
    std::string at = "0x0000"; // the chip address the image loads at, hexadecimal
    BufferFill fill = BufferFill::AllFull;
    int32_t config = 0; // the configuration value
    AutoSet autoSet;
    std::optional<production::SerialSetting> serial;
    std::string store; // the line's server; empty for the station's own record
    std::vector<ChipFileHash> chipFiles; // the information file and every command file
    std::string madeBy; // user@host
    std::string madeAt; // UTC, "2026-12-20T23:10:00.000Z"

    bool operator==(const JobFile&) const = default;
};

JobResult<JobFile> ParseJob(std::string_view text);
std::string JobText(const JobFile& job);

} // namespace kvw::job
