#pragma once
// A local test server (one of tests/fakes/*.py) started for one test and ended with it, and the
// request log the upload server writes. Shared by the upload and program-update tests and the
// black-box tests.

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/harness/FakeServer.h"
#include "tests/harness/TestIsolation.h"

namespace uploadtest {

using LocalServer = ZorivanLorix::harness::FakeServer;

// A port on 127.0.0.1 that nothing listens on.
using ZorivanLorix::harness::closedPort;

// One request the upload server logged.
struct UploadRequest {
    std::string method;
    std::string target; // raw, as sent
    std::string name;   // the last segment, percent-decoded
    long size = 0;
    int status = 0;
};

inline std::vector<UploadRequest> uploadRequests(const std::string& logPath) {
    auto text = [](const std::string& line, const std::string& key) {
        const std::string marker = "\"" + key + "\": \"";
        std::size_t at = line.find(marker);
        if (at == std::string::npos)
            return std::string();
        std::string value;
        for (std::size_t i = at + marker.size(); i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size())
                ++i;
            value += line[i];
        }
        return value;
    };
    auto number = [](const std::string& line, const std::string& key) {
        const std::string marker = "\"" + key + "\": ";
        std::size_t at = line.find(marker);
        return at == std::string::npos ? 0L : std::atol(line.c_str() + at + marker.size());
    };
    std::vector<UploadRequest> requests;
    std::ifstream in(logPath);
    for (std::string line; std::getline(in, line);) {
        requests.push_back({text(line, "method"), text(line, "target"), text(line, "name"),
                            number(line, "size"), static_cast<int>(number(line, "status"))});
    }
    return requests;
}

// The file name after the "<unique>__" prefix the uploader puts before it; empty when there is none.
inline std::string afterUniquePrefix(const std::string& name) {
    std::size_t marker = name.find("__");
    if (marker == std::string::npos || marker == 0)
        return std::string();
    for (std::size_t i = 0; i < marker; ++i) {
        if (!(std::isdigit(static_cast<unsigned char>(name[i])) || (i == 0 && name[i] == '-')))
            return std::string();
    }
    return name.substr(marker + 2);
}

// The names (after the unique prefix) of the PUT requests the server accepted, in order.
inline std::vector<std::string> deliveredNames(const std::string& logPath) {
    std::vector<std::string> names;
    for (const UploadRequest& request : uploadRequests(logPath)) {
        if (request.method == "PUT" && request.status < 300)
            names.push_back(afterUniquePrefix(request.name));
    }
    return names;
}

} // namespace uploadtest
