#pragma once
// The user's choices among the feature pages, and the other ways into a page (the start file's, the
// first start's, a page's second entry). Each has one row in the shell's menu table.

namespace ZorivanLorix {

enum class MenuChoice {
    BackupRestore,
    BackupFromDownload,
    DownloadContent,
    KmlFiles,
    UpdateSoftware,
    MySystem,
    Shop,
    Manual,
    RegisterNewDevice,
    UpdateDeviceRegistration,
    ImportContacts,
    GetFiles,
    Web2Pnd,
    // The start file's roads into the shop and the download list.
    ShopFromStart,
    DownloadFromStart,
    Settings,
    About,
    Feedback,
    Exit,
    // The factory reset's introduction.
    DeviceRestore,
    // The first start's language choice.
    Language,
    // The start file's transfer of its file onto the device, and the device software's offer shown from
    // the start's device read.
    StartFileTransfer,
    SoftwareOffer,
    // The shop page loaded in the background by the first login of a run.
    ShopInBackground,
};

} // namespace ZorivanLorix
