/*
 * Decides whether the packages of a command fit, and sends the verdict with its figures through
 * the shared StatusXml. runSpaceCheck drives the rest: it tests the storages and the download
 * room, gathers the updates, lets an UpdateDistributor place them and hands the resulting figures
 * to reportVerdict. Placement goes one of two ways, everything on one storage or update by update,
 * and only the second considers moving a map. The distributor must have its paths and space sums
 * before it places anything.
 */
#include "cli/install/SpaceCheck.h"
#include "cli/core/ResultCodes.h"

#include <cstdint>
#include <vector>

#include "cli/core/BackendLogger.h"
#include "cli/core/Constants.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/Numbers.h"
#include "cli/core/StatusXml.h"
#include "cli/core/WorkFolders.h"
#include "cli/install/InstallXml.h"
#include "cli/install/MapMover.h"
#include "cli/install/UpdateDistributor.h"

namespace ZorivanLorix {

namespace {

// Fills one status with the verdict and the space figures, then sends it. The figures go out with
// a positive verdict too, so one that rests on a map move still shows the bytes the primary
// storage lacks.
void reportVerdict(bool fits, const std::wstring& fitsCode, bool oneStorage, const SpaceFigures& figures,
                   const CommandRecord& record) {
    StatusXml& status = StatusXml::instance();
    // A copy, because notEnoughSpaceExitCode may replace the amount to report with the safety
    // margin.
    std::int64_t missingPrimary = figures.missingPrimary;
    if (fits) {
        status.setStatus(statFitsToTarget);
        status.setStatusValue(exitCodeKey, fitsCode);
    } else {
        status.setStatus(statNotEnoughSpace);
        status.addDescriptionNumber(110);
        const std::wstring code =
            notEnoughSpaceExitCode(figures.missingPrimary, figures.missingCard, oneStorage, missingPrimary);
        // The code is empty when neither amount is above zero and they are not both zero, for
        // example 0 and -5; the status then goes out without an exit code.
        if (!code.empty())
            status.setStatusValue(exitCodeKey, code);
        status.setStatusValue(driveNameKey, record.storageCardDrive);
        status.setStatusValue(driveNameExternalKey, record.secondDrive);
    }
    status.setStatusValue(availableSpaceSoftwareStorageKey, formatInt64(figures.freePrimary));
    status.setStatusValue(neededSpaceSoftwareStorageKey, formatInt64(missingPrimary));
    status.setStatusValue(availableSpaceContentStorageKey, formatInt64(figures.freeCard));
    status.setStatusValue(neededSpaceContentStorageKey, formatInt64(figures.missingCard));
    // The net figure is what the updates need less what they give back. With 1000 bytes free, 300
    // needed and 100 given back, the net is 200 and 800 is reported.
    status.setStatusValue(availableSpacePostInstSoftwareStorageKey,
                          formatInt64(figures.freePrimary - figures.netPrimary));
    status.setStatusValue(availableSpacePostInstContentStorageKey,
                          formatInt64(figures.freeCard - figures.netCard));
    status.reportStatus();
}

} // namespace

std::wstring notEnoughSpaceExitCode(std::int64_t missingPrimary, std::int64_t missingCard, bool oneStorage,
                                    std::int64_t& reportedMissingPrimary) {
    reportedMissingPrimary = missingPrimary;
    if (missingPrimary == 0 && missingCard == 0) {
        // Nothing is missing by the figures, yet it does not fit: the margin is what lacks.
        reportedMissingPrimary = spaceSafetyMargin;
        return oneStorage ? formatInt(exitCodeCheckSizeNoRoomOnPrimaryOneStorage)
                          : formatInt(exitCodeCheckSizeNoRoomOnPrimary);
    }
    // Only amounts above zero count as missing; a negative one is spare room. With 500 missing on
    // the primary storage and -2000 on the card, this test fails and the next one picks the code
    // for the primary storage alone.
    if (missingPrimary > 0 && missingCard > 0)
        return oneStorage ? formatInt(exitCodeCheckSizeNoRoomOnBothOneStorage)
                          : formatInt(exitCodeCheckSizeNoRoomOnBoth);
    if (missingPrimary > 0)
        return oneStorage ? formatInt(exitCodeCheckSizeNoRoomOnPrimaryOneStorage)
                          : formatInt(exitCodeCheckSizeNoRoomOnPrimary);
    if (missingCard > 0)
        return oneStorage ? formatInt(exitCodeCheckSizeNoRoomOnCardOneStorage)
                          : formatInt(exitCodeCheckSizeNoRoomOnCard);
    return std::wstring();
}

namespace {

// Both storages of the command are there; false after the report of one that is not.
bool storagesThere(const std::wstring& primary, const std::wstring& card) {
    // The primary storage is required, while an empty card path means a device without a card and
    // passes below.
    if (primary.empty() || !Directory_new(primary).exists()) {
        StatusXml::instance().reportFailure({100}, exitCodePrimaryDriveMissing);
        return false;
    }
    if (!card.empty() && !Directory_new(card).exists()) {
        StatusXml::instance().reportFailure({100, L"Storage card drive does not exists!"},
                                            exitCodeCardDriveMissing, placeValues(card));
        return false;
    }
    return true;
}

// The packages' updates in order, and their space figures summed into the distributor, up to and with
// the first package whose first update names no install location: then the whole check is the placement
// on one storage (`freePlacement`).
std::vector<InstallUpdate*> gatherUpdates(const CommandRecord& record, UpdateDistributor& distributor,
                                          bool& freePlacement) {
    // These pointers lead into the record's own descriptions, so what the distributor changes,
    // such as adding the files of a removed folder, changes those descriptions. Their update lists
    // must not grow or shrink while the pointers are in use.
    std::vector<InstallUpdate*> updates;
    freePlacement = false;
    for (const InstallPackageEntry& package : record.packages) {
        if (!package.installXml)
            continue;
        InstallXml& description = *package.installXml;
        // These sums lower the room in the placement by location; distributeAsOne leaves them out
        // and keeps only the margin and the record's room free.
        distributor.extraSpacePrimary += description.extraSpaceSoftware();
        distributor.extraSpaceCard += description.extraSpaceContent();
        distributor.temporaryPrimary += description.temporarySoftwareSize();
        distributor.temporaryCard += description.temporaryContentSize();
        std::vector<InstallUpdate>& packageUpdates = description.updates();
        if (!packageUpdates.empty()) {
            const InstallUpdateInfo first = packageUpdates.front().info();
            freePlacement =
                !first.onContentStorage() && !first.onSoftwareStorage() && !first.onOtherStorage();
        }
        for (InstallUpdate& update : packageUpdates)
            updates.push_back(&update);
        if (freePlacement)
            break;
    }
    return updates;
}

// Whether moving a map from the primary storage to the card would make the `missingPrimary` bytes it
// lacks, where the command allows the move and the packages bring no map of their own.
bool mapMoveApplies(const CommandRecord& record, const std::vector<InstallUpdate*>& updates,
                    std::int64_t missingPrimary) {
    const std::wstring& card = record.secondDrive;
    // The card must have more available than the primary storage lacks: with 200 bytes missing,
    // 200 available is refused and 201 passes. A shortage on the card alone leaves missingPrimary
    // at or below zero, where a move would gain nothing. The empty test comes first, so no folder
    // is looked up for a missing card.
    if (record.notRunMoveMap || card.empty() || missingPrimary <= 0 ||
        missingPrimary >= Directory_new(card).availableSpace() || updatesBringMapFile(updates))
        return false;
    logLine(L"START CHECKING IF MOVE MAP CAN BE APPLY");
    MapMover mover(record.storageCardDrive, card, missingPrimary);
    const std::wstring map = mover.findMapOnPrimary();
    if (!map.empty())
        logLine(L"MOVE MAP CAN BE PERFORM. MAP: " + map);
    else
        logLine(L"MOVE MAP DOES NOT APPLY");
    mover.reset();
    return !map.empty();
}

} // namespace

bool runSpaceCheck(const CommandRecord& record) {
    // The record's storageCardDrive is the primary storage here, and secondDrive is the card.
    const std::wstring& primary = record.storageCardDrive;
    const std::wstring& card = record.secondDrive;
    if (!storagesThere(primary, card))
        return false;

    UpdateDistributor distributor;
    // Must come before downloadsFit, which fails while no paths are set.
    if (distributor.setPaths(primary, card) != 0)
        return false;

    bool downloadsFit = false;
    // A temporary folder that cannot be measured is treated like one that is too small.
    if (distributor.downloadsFit(record.packages, downloadsFit) != 0 || !downloadsFit) {
        StatusXml::instance().reportFailure(
            {100, L"The selected components would not fit to your temporary folder. Please delete files that "
                  L"are no longer needed or select less components and then try again."},
            exitCodeComponentsNotFitTempFolder, placeValues(userTempRoot()));
        return false;
    }

    bool freePlacement = false;
    const std::vector<InstallUpdate*> updates = gatherUpdates(record, distributor, freePlacement);
    SpaceFigures figures;
    if (freePlacement) {
        const std::int64_t total = record.packages.front().content.fileSizeUncompressed;
        // 0 stands for the primary storage, which is tried first, 1 for the card, and -1 for
        // neither.
        int placement = -1;
        if (distributor.distributeAsOne(updates, placement, figures.missingPrimary, figures.missingCard,
                                        figures.netPrimary, figures.netCard, figures.freePrimary,
                                        figures.freeCard, total) != 0)
            return false;
        reportVerdict(placement == 0 || placement == 1, formatInt(exitCodeCheckSizeFitsOneStorage), true,
                      figures, record);
        return true;
    }

    bool fits = false;
    if (distributor.distribute(updates, fits, figures.missingPrimary, figures.missingCard, figures.netPrimary,
                               figures.netCard) != 0)
        return false;
    // Asked only after distribute, which works out the missing amount and has completed the file
    // lists searched for a map.
    const bool mapMakesRoom = !fits && mapMoveApplies(record, updates, figures.missingPrimary);
    // Unlike distributeAsOne, distribute does not hand back the free bytes, so they are read here
    // for the report.
    if (distributor.freeSpace(figures.freePrimary, primary) != 0)
        return false;
    // The result is ignored on purpose: without a card the call fails but sets the figure to 0,
    // which is then reported.
    distributor.freeSpace(figures.freeCard, card);
    reportVerdict(fits || mapMakesRoom, formatInt(exitCodeCheckSizeFits), false, figures, record);
    // True also when the packages do not fit, since the check itself ran to a verdict.
    return true;
}

} // namespace ZorivanLorix
