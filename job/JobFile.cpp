/*
 * Converts a job to TOML text and back. ParseJob goes from the syntax to the format number, then
 * to the required keys and tables, and only then into each table's contents, so a message points
 * at the outermost problem. The Read functions fill the JobFile and return a problem text, or
 * nothing when all is well. The Table functions write the same keys, so a key changed on one side
 * must change on the other.
 */
#include "job/JobFile.h"

#include <toml++/toml.h>

#include <algorithm>
#include <sstream>
#include <variant>

#include "files/BufferFillName.h"

namespace kvw::job {

namespace {

JobResult<JobFile> Bad(const std::string& why)
{
    return JobResult<JobFile>::Failure(JobFailure::BadFormat, "not a job file: " + why);
}

// A text the job must have.
std::optional<std::string> Text(const toml::table& table, std::string_view key)
{
    // Gives nothing for an absent key and also for a value that is not a string, so a wrong type
    // reads as missing. Callers add value_or where the key may be left out.
    return table[key].value<std::string>();
}

toml::table ImageTable(const JobFile& job)
{
    return toml::table { { "file", job.image }, { "sha256", job.imageSha256 }, { "at", job.at },
        { "fill", BufferFillName(job.fill) } };
}

toml::table ChipFilesTable(const JobFile& job)
{
    toml::table files;
    // The file name itself is the key. It holds a dot, so the TOML text has it in quotes;
    // unquoted, the dot would start a nested table.
    for (const ChipFileHash& file : job.chipFiles)
        files.insert(file.name, file.sha256);
    return files;
}

toml::table RunTable(const JobFile& job)
{
    toml::table run { { "config", job.config }, { "auto", AutoSetText(job.autoSet) } };
    // An unset serial or store is left out of the text, and ReadRun turns the absent key back into
    // the unset value.
    if (job.serial)
        run.insert("serial", production::SettingText(*job.serial));
    if (!job.store.empty())
        run.insert("store", job.store);
    return run;
}

std::optional<std::string> ReadImage(const toml::table& image, JobFile& job)
{
    std::optional<std::string> file = Text(image, "file");
    std::optional<std::string> sha256 = Text(image, "sha256");
    std::optional<std::string> at = Text(image, "at");
    std::optional<BufferFill> fill = BufferFillNamed(Text(image, "fill").value_or(""));
    if (!file || !sha256 || !at || !fill)
        return "[image] needs file, sha256, at and fill (zero, full or keep)";
    job.image = *file;
    job.imageSha256 = *sha256;
    job.at = *at;
    job.fill = *fill;
    return std::nullopt;
}

std::optional<std::string> ReadRun(const toml::table& run, JobFile& job)
{
    std::optional<int64_t> config = run["config"].value<int64_t>();
    std::optional<AutoSet> autoSet = ParseAutoSet(Text(run, "auto").value_or(""));
    // The range is checked on the 64-bit value before it is narrowed: 2147483647 is accepted,
    // while 2147483648 is refused instead of wrapping to a negative number.
    if (!config || *config < INT32_MIN || *config > INT32_MAX || !autoSet)
        return "[run] needs config, a number, and auto, a list of erase,blank,program,verify,compare,security";
    job.config = static_cast<int32_t>(*config);
    job.autoSet = *autoSet;
    if (std::optional<std::string> serial = Text(run, "serial")) {
        auto setting = production::ParseSerialSetting(*serial);
        // The parser returns either a problem text or a setting. A job may omit the serial, but
        // one that is present and does not parse refuses the whole job.
        if (auto* problem = std::get_if<std::string>(&setting))
            return "[run] serial: " + *problem;
        job.serial = std::get<production::SerialSetting>(setting);
    }
    job.store = Text(run, "store").value_or("");
    return std::nullopt;
}

std::optional<std::string> ReadChipFiles(const toml::table& files, JobFile& job)
{
    // A toml table iterates in key order, whatever the order in the text, so the list comes out
    // sorted by name as ChipFileNames sorts it.
    for (const auto& [name, hash] : files) {
        std::optional<std::string> sha256 = hash.value<std::string>();
        // Only the type is checked here; a text that is no real hash shows up in CheckJob as a
        // mismatch.
        if (!sha256)
            return "[chip_files] " + std::string(name.str()) + " is no hash";
        job.chipFiles.push_back({ std::string(name.str()), *sha256 });
    }
    // Needs job.chip, so ParseJob must set it before calling this.
    const std::string information = job.chip + ".inf";
    if (std::ranges::find(job.chipFiles, information, &ChipFileHash::name) == job.chipFiles.end())
        return "[chip_files] names no " + information;
    return std::nullopt;
}

} // namespace

JobResult<JobFile> ParseJob(std::string_view text)
{
    toml::parse_result parsed = toml::parse(text);
    if (!parsed) {
        const toml::parse_error& error = parsed.error();
        return Bad("line " + std::to_string(error.source().begin.line) + ": " + std::string(error.description()));
    }
    const toml::table& root = parsed.table();
    JobFile job;
    std::optional<int64_t> format = root["format"].value<int64_t>();
    if (!format)
        return Bad("it has no format number");
    // Tested before the other keys, so that a job of another format is told its format number and
    // not that some key is missing.
    if (*format != kJobFormat)
        return JobResult<JobFile>::Failure(JobFailure::BadFormat,
            "the job is of format " + std::to_string(*format) + "; this program reads format "
                + std::to_string(kJobFormat));
    std::optional<std::string> name = Text(root, "name");
    std::optional<std::string> chip = Text(root, "chip");
    // as_table gives null for an absent key or one that is no table; all four pointers are tested
    // below before any is used.
    const toml::table* image = root["image"].as_table();
    const toml::table* run = root["run"].as_table();
    const toml::table* files = root["chip_files"].as_table();
    const toml::table* made = root["made"].as_table();
    if (!name || !chip || !image || !run || !files || !made)
        return Bad("it needs name, chip, [image], [run], [chip_files] and [made]");
    job.name = *name;
    job.chip = *chip;
    job.madeBy = Text(*made, "by").value_or("");
    job.madeAt = Text(*made, "at").value_or("");
    // The braced list calls all three readers, left to right, before the loop begins. A problem in
    // the first does not stop the others, but the first one in this order is the one reported.
    for (std::optional<std::string> problem :
        { ReadImage(*image, job), ReadRun(*run, job), ReadChipFiles(*files, job) }) {
        if (problem)
            return Bad(*problem);
    }
    return job;
}

std::string JobText(const JobFile& job)
{
    toml::table root { { "format", job.format }, { "name", job.name }, { "chip", job.chip },
        { "image", ImageTable(job) }, { "run", RunTable(job) }, { "chip_files", ChipFilesTable(job) },
        { "made", toml::table { { "by", job.madeBy }, { "at", job.madeAt } } } };
    std::ostringstream text;
    // ParseJob skips this line as a TOML comment, yet a signature covers it, because the signature
    // is over the file's bytes.
    text << "# A production job of kvw7310: signed, it runs only as it stands.\n" << root << "\n";
    return text.str();
}

} // namespace kvw::job
