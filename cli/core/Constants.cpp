/*
 * Fetches three installer values by name through readRegistryString at each call, so nothing is
 * cached here.
 */
#include "cli/core/Constants.h"

#include "cli/core/SystemQueries.h"

namespace ZorivanLorix {

std::wstring registryCompany() {
    return readRegistryString(L"Company");
}
std::wstring registryProduct() {
    return readRegistryString(L"Product");
}
std::wstring registryVersion() {
    return readRegistryString(L"Version");
}

} // namespace ZorivanLorix
