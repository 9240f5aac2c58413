/*
 * Turns an engineer's request into a job file with its image beside it. The chip, its information
 * file, the image and all hashes are settled before anything is written. Then the image is put in
 * place, and the job file that refers to it comes last. CheckJob later repeats the same hashes
 * over the same list of names, so what is collected here must match what it looks for.
 */
#include "job/JobMaking.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "catalog/Catalog.h"
#include "catalog/ChipNames.h"
#include "job/ChipFiles.h"
#include "job/Sha256.h"
#include "platform/FilePath.h"
#include "platform/HostName.h"
#include "platform/UserName.h"
#include "platform/WholeFile.h"
#include "production/UtcTime.h"

namespace kvw::job {

namespace {

namespace fs = std::filesystem;

JobResult<JobFile> Failed(JobFailure kind, std::string text)
{
    return JobResult<JobFile>::Failure(kind, std::move(text));
}

// The chip's files with their hashes, as the job file lists them.
JobResult<std::vector<ChipFileHash>> ChipFiles(const ProgramFolders& folders, const std::string& chip)
{
    const std::string folder = folders.FolderOfChip(chip);
    std::vector<std::string> names = ChipFileNames(folders, chip);
    std::vector<ChipFileHash> files;
    for (const std::string& name : names) {
        std::optional<std::string> sha256 = FileSha256(folder + name);
        // One unreadable file ends the making. Leaving it out would give a job that CheckJob
        // refuses, since it would find a command file the job does not list.
        if (!sha256)
            return JobResult<std::vector<ChipFileHash>>::Failure(
                JobFailure::CannotRead, "cannot read " + folder + name);
        files.push_back({ name, *sha256 });
    }
    return files;
}

// The image beside the job: the file itself when it lies there, else a copy of it.
JobResult<std::string> PlaceImage(const std::string& image, const std::string& jobPath)
{
    // Made absolute so that a bare job name such as "a.kvwjob" still has a parent folder.
    const fs::path source = fs::absolute(PathFromUtf8(image));
    const fs::path folder = fs::absolute(PathFromUtf8(jobPath)).parent_path();
    const fs::path beside = folder / source.filename();
    std::error_code error;
    // Compares the files on disk, not the spelling of their paths, so an image reached through a
    // link or another path is not copied onto itself. When nothing lies beside the job yet, the
    // call reports an error and returns false, which leads to the copy.
    if (!fs::equivalent(source, beside, error)) {
        std::optional<std::string> bytes = ReadWholeFile(Utf8FromPath(source));
        if (!bytes || !ReplaceWholeFile(Utf8FromPath(beside), *bytes))
            return JobResult<std::string>::Failure(
                JobFailure::CannotWrite, "cannot copy the image to " + Utf8FromPath(beside));
    }
    // Only the file name is kept, because CheckJob joins it to the folder the job lies in; job and
    // image can so be moved together.
    return Utf8FromPath(source.filename());
}

std::string Maker()
{
    // A missing user or host name does not stop the making; "unknown" takes its place.
    return UserName().value_or("unknown") + "@" + HostName().value_or("unknown");
}

} // namespace

JobResult<JobFile> MakeJob(const JobRequest& request, const ProgramFolders& folders, Prompts& prompts)
{
    // The job names the chip as the catalogue spells it, whatever case the engineer typed.
    const std::optional<std::string> chip = CatalogueSpelling(ReadCatalog(folders), request.chip);
    if (!chip)
        return Failed(JobFailure::UnknownChip, "the catalogue has no chip " + request.chip);
    DeviceInformation information = ReadDeviceInformation(folders, *chip);
    if (information.status != InformationStatus::Ok)
        return Failed(JobFailure::CannotRead, "chip " + *chip + ": no usable information file");
    // A trial load against the chip's size in bytes, before any hashing or writing. Any result
    // other than Loaded refuses the image.
    if (CheckTargetFile(DeviceSizeBytes(information.sizeKb), request.open, prompts) != OpenResult::Loaded)
        return Failed(JobFailure::ImageRefused, request.open.path + " does not load for chip " + *chip);
    JobResult<std::vector<ChipFileHash>> chipFiles = ChipFiles(folders, *chip);
    if (!chipFiles.ok())
        return JobResult<JobFile>::FailureOf(chipFiles);
    // Hashed from the engineer's own file before it is copied, so a copy that came out different
    // is caught by CheckJob as a mismatch.
    std::optional<std::string> imageSha256 = FileSha256(request.open.path);
    if (!imageSha256)
        return Failed(JobFailure::CannotRead, "cannot read " + request.open.path);

    JobResult<std::string> image = PlaceImage(request.open.path, request.jobPath);
    if (!image.ok())
        return JobResult<JobFile>::FailureOf(image);
    // The initializers must follow the order in which JobFile declares its fields. The format is
    // not named and so keeps its default, kJobFormat. An empty request name becomes the stem of
    // the path: "jobs/line3.kvwjob" gives "line3".
    JobFile job {
        .name = request.name.empty() ? Utf8FromPath(PathFromUtf8(request.jobPath).stem()) : request.name,
        .chip = *chip,
        .image = image.value(),
        .imageSha256 = *imageSha256,
        .at = request.open.startAddressText,
        .fill = request.open.fill,
        .config = request.config,
        .autoSet = request.autoSet,
        .serial = request.serial,
        .store = request.store,
        .chipFiles = chipFiles.value(),
        .madeBy = Maker(),
        .madeAt = production::UtcTimestamp(std::chrono::system_clock::now()),
    };
    if (!ReplaceWholeFile(request.jobPath, JobText(job)))
        return Failed(JobFailure::CannotWrite, "cannot write the job " + request.jobPath);
    return job;
}

} // namespace kvw::job
