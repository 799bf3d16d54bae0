#include "cli/install/UninstallPackageJob.h"
#include "cli/core/ResultCodes.h"

#include <tinyxml2.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/Constants.h"
#include "cli/core/File_platformIndependent.h"
#include "cli/core/StatusXml.h"
#include "cli/core/TextEdits.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/XmlPath.h"
#include "cli/device/ClientUpdatesXmlFile.h"
#include "cli/device/DevicePaths.h"
#include "cli/device/PendingActionFile.h"
#include "cli/device/UpdatesXml.h"
#include "cli/install/ZipExtraction.h"

namespace ZorivanLorix {

namespace {

// A registration names a device file the uninstallation may touch: one below the storage root `root`,
// and not the program's own pending-action file (`record`) by its name or any other that reaches it
// (through a last link too where the change `writesThrough` it), which a registry on the device (outside
// input like any device file) might list. Logged when it may not.
bool mayTouch(const std::wstring& client, const wchar_t* what, const std::wstring& root,
              const PendingActionIdentity& record, bool writesThrough) {
    if (!isConfinedClientPath(client)) {
        logLine(L"Uninstall: the " + std::wstring(what) + client + L" does not lie below the storage root");
        return false;
    }
    if (namesPendingActionFile(client) || record.reachedBy(joinDevicePath(root, client), writesThrough)) {
        logLine(L"Uninstall: the " + std::wstring(what) + client + L" is the program's own");
        return false;
    }
    return true;
}

// The run's change of the device begins (beginDeviceChange) with the first step that runs: the steps run
// only once the registration is found and its storage is there, and each may change the device, so an
// uninstallation that finds nothing to undo leaves the record it found as it stands.
struct UninstallGate {
    bool passed = false;
    // The run's own record could not be written (reported): no step may change the device.
    bool refused = false;

    bool pass() {
        if (!passed && !refused) {
            passed = beginDeviceChange();
            refused = !passed;
        }
        return passed;
    }
};

class GatedStep : public IUpdateUninstaller {
public:
    GatedStep(IUpdateUninstaller& step, UninstallGate& gate) : m_step(step), m_gate(gate) {}
    IUpdateUninstaller* clone() const override { return new GatedStep(*this); }
    bool uninstall(const UpdateEntry& entry, const std::wstring& storageRoot,
                   const std::wstring& primaryRoot) override {
        return m_gate.pass() && m_step.uninstall(entry, storageRoot, primaryRoot);
    }

private:
    IUpdateUninstaller& m_step;
    UninstallGate& m_gate;
};

} // namespace

// ---- files ----

IUpdateUninstaller* DefaultFileUpdateUninstaller::clone() const {
    return new DefaultFileUpdateUninstaller();
}

bool DefaultFileUpdateUninstaller::uninstall(const UpdateEntry& entry, const std::wstring& storageRoot,
                                             const std::wstring& primaryRoot) {
    const PendingActionIdentity record(primaryRoot);
    for (const FileEntry& file : entry.files()) {
        if (!mayTouch(file.client(), L"file ", storageRoot, record, false))
            continue;
        File_platformIndependent target(joinDevicePath(storageRoot, file.client()));
        if (target.exists() && !target.remove())
            logLine(L"Uninstall: could not delete " + target.path());
    }
    return true;
}

// ---- XML changes ----

IUpdateUninstaller* DefaultXmlUpdateUninstaller::clone() const {
    return new DefaultXmlUpdateUninstaller();
}

bool DefaultXmlUpdateUninstaller::matchesCondition(tinyxml2::XMLElement* element,
                                                   const std::wstring& condition) {
    if (element == nullptr)
        return false;
    const std::size_t slash = condition.rfind(L'/');
    const std::wstring pathPart = slash == std::wstring::npos ? condition : condition.substr(0, slash);
    const std::wstring value = slash == std::wstring::npos ? condition : condition.substr(slash + 1);
    std::string text;
    if (pathPart == value) {
        const char* own = element->GetText();
        text = own != nullptr ? own : "";
    } else {
        queryXmlText(element, "/" + std::string(element->Name()) + "/" + toUtf8(pathPart), text);
    }
    return !text.empty() && text == toUtf8(value);
}

bool DefaultXmlUpdateUninstaller::uninstall(const UpdateEntry& entry, const std::wstring& /*storageRoot*/,
                                            const std::wstring& primaryRoot) {
    const PendingActionIdentity record(primaryRoot);
    for (const XmlEntry& change : entry.xmlEntries()) {
        if (!mayTouch(change.file(), L"XML file ", primaryRoot, record, true))
            continue;
        const std::wstring path = joinDevicePath(primaryRoot, change.file());
        tinyxml2::XMLDocument document;
        if (!loadXmlFile(document, path)) {
            logLine(L"Uninstall: could not load " + path);
            return false;
        }
        std::vector<std::wstring> parts;
        splitString(change.base(), L'/', parts);
        tinyxml2::XMLElement* root = document.RootElement();
        // A base that names no element below the root has nothing this change could have added.
        if (parts.size() < 2 || root == nullptr || toUtf8(parts.front()) != root->Name())
            continue;

        tinyxml2::XMLElement* parent = root;
        for (std::size_t i = 1; parent != nullptr && i + 1 < parts.size(); ++i)
            parent = parent->FirstChildElement(toUtf8(parts[i]).c_str());

        if (parent != nullptr) {
            const std::string name = toUtf8(parts.back());
            std::vector<tinyxml2::XMLElement*> selected;
            for (tinyxml2::XMLElement* child = parent->FirstChildElement(name.c_str()); child != nullptr;
                 child = child->NextSiblingElement(name.c_str()))
                if (matchesCondition(child, change.condition()))
                    selected.push_back(child);
            for (tinyxml2::XMLElement* element : selected)
                parent->DeleteChild(element);
        }
        if (!saveXmlFile(document, path))
            logLine(L"Uninstall: could not save " + path);
    }
    return true;
}

// ---- the driver ----

PackageUninstaller::PackageUninstaller(const std::wstring& devicePath) : m_devicePath(devicePath) {}

void PackageUninstaller::addUninstaller(IUpdateUninstaller* uninstaller) {
    if (uninstaller != nullptr)
        m_uninstallers.emplace_back(uninstaller);
}

bool PackageUninstaller::uninstall(const UpdateInfo& key) {
    auto registry = std::make_shared<ClientUpdatesXmlFile>(m_devicePath, true);
    if (registry->getFilePath().empty())
        return false;
    m_reported = false;
    UninstallGate gate;
    std::vector<GatedStep> gated;
    gated.reserve(m_uninstallers.size());
    std::vector<IUpdateUninstaller*> steps;
    for (const std::unique_ptr<IUpdateUninstaller>& uninstaller : m_uninstallers) {
        gated.emplace_back(*uninstaller, gate);
        steps.push_back(&gated.back());
    }
    UpdatesXml model(std::static_pointer_cast<IUpdatesXmlFile>(registry));
    const bool dropped = model.uninstallPackage(key, steps);
    // The registration's drop changes the device too, also where no step came before it.
    if (gate.refused || (model.isModified() && !gate.pass())) {
        // Nothing of it reaches the device, the registration included.
        model.dropChanges();
        m_reported = true;
        return false;
    }
    // The registry is on the device, read back, before the result counts: a device that stopped taking
    // writes must not be reported as rid of the package while its registry still lists it.
    if (!model.save() || !registry->writeBack()) {
        endOnDeviceWriteFailure(registry->deviceFilePath());
        return false;
    }
    return dropped;
}

// ---- the job ----

UninstallPackageJob::UninstallPackageJob() = default;

int UninstallPackageJob::init(std::wstring primaryPath, std::wstring company, std::wstring name,
                              std::wstring version, std::wstring cardPath) {
    Directory_new primary(primaryPath);
    if (!primary.exists() || primary.isWriteProtected()) {
        StatusXml::instance().reportFailure(
            {100, L"Storage card cannot be accessed. Was it ejected or is it write protected?",
             primary.path()},
            exitCodeUninstallPrimaryNotAccessible,
            {{pathKey, primary.path()}, {driveKey, driveOfPath(primary.path())}});
        return -1;
    }
    m_primaryPath = primaryPath;
    m_company = company;
    m_name = name;
    m_version = version;
    m_cardPath = cardPath;
    m_initialized = true;
    return 0;
}

int UninstallPackageJob::run() {
    if (!m_initialized)
        return 1;
    PackageUninstaller uninstaller(m_primaryPath);
    uninstaller.addUninstaller(new DefaultFileUpdateUninstaller());
    uninstaller.addUninstaller(new DefaultXmlUpdateUninstaller());

    UpdateInfo key;
    key.setCompany(m_company);
    key.setName(m_name);
    key.setVersion(m_version);
    key.setCardRoot(m_cardPath);
    if (uninstaller.uninstall(key)) {
        // The package is gone whole: nothing of this change is left for the next start to report.
        finishDeviceChange();
        return 0;
    }
    if (uninstaller.failureReported())
        return -1;

    StatusXml::instance().reportFailure({115, m_company, m_name, m_version}, exitCodeUninstallFailed);
    return -1;
}

} // namespace ZorivanLorix
