/*
 * Makes a chip the current target by storing its name, information and size in the document's
 * settings. Selection by name first looks the chip up and reads its information file, then goes
 * through the same confirmation step.
 */
#include "catalog/TargetSelection.h"

#include <algorithm>

#include "document/SysDoc.h"

namespace kvw {

void ConfirmTarget(
    SysDoc& doc, const std::string& name, const DeviceInformation& information, Prompts& prompts, BoardAdvice advice)
{
    doc.settings.Edit([&](SettingValues& values) {
        values.deviceName = name;
        values.deviceInformation = information.text;
        values.deviceSize = DeviceSizeBytes(information.sizeKb);
    });
    if (auto board = AdaptorBoardAdvice(name); board && advice == BoardAdvice::Given)
        prompts.Show(*board);
}

bool SelectTarget(SysDoc& doc, const std::string& name, Prompts& prompts, BoardAdvice advice)
{
    Catalog catalog = ReadCatalog(doc.folders);
    // A catalogue warning does not end the selection; only a name missing from the entries does,
    // and then the settings stay untouched.
    if (auto warning = CatalogWarning(catalog.status))
        prompts.Show(*warning);
    if (std::find(catalog.entries.begin(), catalog.entries.end(), name) == catalog.entries.end())
        return false;
    DeviceInformation information = ReadDeviceInformation(doc.folders, name);
    if (auto warning = InformationWarning(information.status))
        prompts.Show(*warning);
    ConfirmTarget(doc, name, information, prompts, advice);
    return true;
}

} // namespace kvw
