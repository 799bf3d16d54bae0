#pragma once
// Shared by the package tests: a temp tree with the back end in file mode (status file readable), the
// last reported status, zip archives built on the fly and a replaceable process end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <minizip/zip.h>
#include <tinyxml2.h>
#include <zlib.h>

#include "cli/core/BackendLogger.h"
#include "cli/core/MD5.h"
#include "cli/core/StatusXml.h"
#include "cli/core/Utf8Text.h"
#include "cli/core/WorkFolders.h"
#include "platform/Simulation.h"
#include "tests/harness/EveryReportWritten.h"
#include "tests/harness/TestIsolation.h"

namespace packagetest {

namespace fs = std::filesystem;

// The MD5 of the bytes in lower-case hex, as packages and descriptions carry it.
inline std::string md5Of(const std::string& bytes) {
    setup2::MD5 digest;
    digest.init();
    digest.update(reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<std::uint32_t>(bytes.size()));
    return digest.hexDigest();
}

// The MD5 of a file's bytes, read a block at a time (a package may be larger than what a test holds).
inline std::string md5OfFile(const fs::path& path) {
    setup2::MD5 digest;
    digest.init();
    std::ifstream in(path, std::ios::binary);
    std::vector<char> block(std::size_t(1) << 20);
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
        digest.update(reinterpret_cast<const unsigned char*>(block.data()),
                      static_cast<std::uint32_t>(in.gcount()));
    return digest.hexDigest();
}

// Bytes that do not compress, so that an archive holding them is as big as they are.
inline std::string noise(std::size_t size, unsigned seed) {
    std::string data(size, '\0');
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (char& c : data) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        c = static_cast<char>(state & 0xFF);
    }
    return data;
}

struct ReportedStatus {
    bool present = false;
    int stat = -100;
    std::vector<std::string> descriptions;
    std::map<std::string, std::string> values;
    std::string exitCode() const {
        auto it = values.find("exitCode");
        return it == values.end() ? std::string() : it->second;
    }
};

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A temp tree: TMP points into it, the back end runs in file mode and writes its status file there.
class PackageTestBase : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lorix-pkg-XXXXXX";
        root = fs::path(::mkdtemp(pattern));
        tmp = root / "tmp";
        fs::create_directories(tmp / "ZORIVANLorix_tmp");
        ::setenv("TMP", tmp.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        // A simulated machine: drive E is a folder of the tree, and the GUI runs.
        device = root / "internal";
        fs::create_directories(device);
        writeFile(root / "sim.xml",
                  "<platform>\n  <drive letter=\"E\" root=\"" + device.string() +
                      "\" type=\"removable\"/>\n  <process name=\"Lorix\"/>\n</platform>\n");
        ::setenv("LORIX_PLATFORM", (root / "sim.xml").c_str(), 1);
        ZorivanLorix::platform::reloadForTests();
        ZorivanLorix::useSharedMemory = false;
        ZorivanLorix::workFolderName = "ZORIVANLorix_tmp";
        ZorivanLorix::StatusXml::resetForTests();
        ZorivanLorix::BackendLogger::resetForTests();
        clearStatus();
    }
    void TearDown() override {
        ::unsetenv("LORIX_PLATFORM");
        ZorivanLorix::platform::reloadForTests();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path statusFile() const {
        return fs::path(ZorivanLorix::toUtf8(ZorivanLorix::StatusXml::instance().statusFilePath()));
    }
    void clearStatus() {
        std::error_code ignored;
        fs::remove(statusFile(), ignored);
    }
    ReportedStatus lastStatus() const {
        ReportedStatus status;
        tinyxml2::XMLDocument document;
        if (document.LoadFile(statusFile().c_str()) != tinyxml2::XML_SUCCESS)
            return status;
        tinyxml2::XMLElement* rootElement = document.RootElement();
        if (!rootElement)
            return status;
        status.present = true;
        for (tinyxml2::XMLElement* e = rootElement->FirstChildElement(); e; e = e->NextSiblingElement()) {
            std::string name = e->Name();
            std::string text = e->GetText() ? e->GetText() : "";
            if (name == "stat")
                status.stat = std::atoi(text.c_str());
            else if (name.rfind("description", 0) == 0)
                status.descriptions.push_back(text);
            else
                status.values[name] = text;
        }
        return status;
    }
    // The run ended as for a device that stopped taking writes, naming its registry, and the registry
    // on the device is the one it had before.
    void expectRegistryNotWrittenBack(int exitCode, const std::string& registryBefore) const {
        EXPECT_EQ(exitCode, 1);
        ReportedStatus status = lastStatus();
        EXPECT_EQ(status.stat, 7);
        EXPECT_EQ(status.exitCode(), "1234");
        EXPECT_NE(status.values["FILE"].find("updates.xml"), std::string::npos);
        EXPECT_EQ(readFile(device / "ZORIVAN/updates.xml"), registryBefore);
    }

    ZorivanLorix::harness::SavedVariables savedVariables{"TMP", "XDG_CONFIG_HOME"};
    // Each test reads the reports back as they are made.
    ZorivanLorix::harness::EveryReportWritten everyReportWritten;
    fs::path root;
    fs::path tmp;
    fs::path device; // the root of drive E
};

// ---- zip archives ----

struct ZipEntry {
    std::string name;
    std::string data;
    int method = 8; // 0 stored, 8 deflated
};

inline bool writeZip(const fs::path& path, const std::vector<ZipEntry>& entries) {
    fs::create_directories(path.parent_path());
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info{};
        info.tmz_date.tm_year = 2019;
        info.tmz_date.tm_mon = 4; // May
        info.tmz_date.tm_mday = 17;
        info.tmz_date.tm_hour = 13;
        info.tmz_date.tm_min = 42;
        info.tmz_date.tm_sec = 10;
        if (zipOpenNewFileInZip64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  entry.method, entry.method ? 6 : 0, 1) != ZIP_OK)
            return false;
        if (!entry.data.empty() &&
            zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) != ZIP_OK)
            return false;
        zipCloseFileInZip(zip);
    }
    return zipClose(zip, nullptr) == ZIP_OK;
}

inline std::string zipBytes(const fs::path& scratch, const std::vector<ZipEntry>& entries) {
    writeZip(scratch, entries);
    std::string bytes = readFile(scratch);
    fs::remove(scratch);
    return bytes;
}

// A zip archive in memory whose one deflated entry is `head` followed by zeros up to `inflated` bytes:
// a few kilobytes that inflate to as much as asked. Written a chunk at a time, never held whole.
inline std::string zipBombBytes(const fs::path& scratch, const std::string& head, std::size_t inflated) {
    fs::create_directories(scratch.parent_path());
    zipFile zip = zipOpen64(scratch.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return std::string();
    zip_fileinfo info{};
    bool written = zipOpenNewFileInZip64(zip, "install.xml", &info, nullptr, 0, nullptr, 0, nullptr, 8, 9,
                                         1) == ZIP_OK &&
                   zipWriteInFileInZip(zip, head.data(), static_cast<unsigned>(head.size())) == ZIP_OK;
    const std::string zeros(std::size_t(1) << 20, '\0');
    for (std::size_t left = inflated - head.size(); written && left > 0;) {
        const std::size_t chunk = std::min(left, zeros.size());
        written = zipWriteInFileInZip(zip, zeros.data(), static_cast<unsigned>(chunk)) == ZIP_OK;
        left -= chunk;
    }
    zipCloseFileInZip(zip);
    written = zipClose(zip, nullptr) == ZIP_OK && written;
    std::string bytes = written ? readFile(scratch) : std::string();
    fs::remove(scratch);
    return bytes;
}

// A zip of the honest entries `others` and then the deflated entry `name`, which inflates to `data` while
// its headers say it inflates to `claimedSize` bytes with the checksum `claimedCrc`: a package whose
// archive lies about an entry.
inline bool writeLyingZip(const fs::path& path, const std::string& name, const std::string& data,
                          std::uint64_t claimedSize, std::uint32_t claimedCrc,
                          const std::vector<ZipEntry>& others = {}, std::size_t flippedByte = 0) {
    std::string packed(compressBound(static_cast<uLong>(data.size())) + 64, '\0');
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&packed[0]);
    stream.avail_out = static_cast<uInt>(packed.size());
    const bool deflated = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    if (!deflated || flippedByte > packed.size())
        return false;
    if (flippedByte > 0)
        packed[flippedByte - 1] = static_cast<char>(packed[flippedByte - 1] ^ 0x5A);
    fs::create_directories(path.parent_path());
    if (!others.empty() && !writeZip(path, others))
        return false;
    zipFile zip = zipOpen64(path.c_str(), others.empty() ? APPEND_STATUS_CREATE : APPEND_STATUS_ADDINZIP);
    if (!zip)
        return false;
    zip_fileinfo info{};
    bool written = zipOpenNewFileInZip2_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                           Z_DEFLATED, 9, 1, 0) == ZIP_OK &&
                   zipWriteInFileInZip(zip, packed.data(), static_cast<unsigned>(packed.size())) == ZIP_OK;
    written = zipCloseFileInZipRaw64(zip, claimedSize, claimedCrc) == ZIP_OK && written;
    return zipClose(zip, nullptr) == ZIP_OK && written;
}

inline std::uint32_t crcOf(const std::string& data) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// A zip of stored entries: `entries` with their bytes, then `name` holding `zeros` zero bytes, which the
// archive's file keeps as a hole. A package about the size of a volume is made at once and takes no room
// where it lies; its entry is whole for every reader (an archive of less than 4 GiB: no zip64 records).
inline bool writeZipWithZeros(const fs::path& path, const std::vector<ZipEntry>& entries,
                              const std::string& name, std::uint32_t zeros) {
    struct Stored {
        std::string name;
        std::uint32_t size, crc, offset;
    };
    const auto put = [](std::string& out, std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    // A local header, or with `central` the central directory's, of the stored entry.
    const auto header = [&put](const Stored& entry, bool central) {
        std::string bytes;
        put(bytes, central ? 0x02014b50 : 0x04034b50, 4);
        if (central)
            put(bytes, 20, 2); // made by
        put(bytes, 10, 2);     // needed to extract
        put(bytes, 0, 4);      // flags, method: stored
        put(bytes, (13u << 11) | (42u << 5) | 5u, 2);
        put(bytes, ((2019u - 1980u) << 9) | (5u << 5) | 17u, 2);
        for (const std::uint32_t value : {entry.crc, entry.size, entry.size})
            put(bytes, value, 4);
        put(bytes, entry.name.size(), 2);
        put(bytes, 0, 2); // extra field
        if (central) {
            put(bytes, 0, 8); // comment, disk, internal and external attributes
            put(bytes, 0, 2);
            put(bytes, entry.offset, 4);
        }
        return bytes + entry.name;
    };
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<Stored> stored;
    std::uint64_t at = 0;
    for (const ZipEntry& entry : entries) {
        stored.push_back({entry.name, static_cast<std::uint32_t>(entry.data.size()), crcOf(entry.data),
                          static_cast<std::uint32_t>(at)});
        const std::string local = header(stored.back(), false);
        out << local << entry.data;
        at += local.size() + entry.data.size();
    }
    const std::string block(std::size_t(1) << 20, '\0');
    const uLong blockCrc = crcOf(block);
    uLong crc = crc32(0, nullptr, 0);
    std::uint32_t left = zeros;
    for (; left >= block.size(); left -= static_cast<std::uint32_t>(block.size()))
        crc = crc32_combine(crc, blockCrc, static_cast<z_off_t>(block.size()));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(block.data()), left);
    stored.push_back({name, zeros, static_cast<std::uint32_t>(crc), static_cast<std::uint32_t>(at)});
    const std::string local = header(stored.back(), false);
    out << local;
    at += local.size() + zeros;
    // Past the end of the file: what lies between is a hole.
    out.seekp(static_cast<std::streamoff>(at));
    std::string directory;
    for (const Stored& entry : stored)
        directory += header(entry, true);
    std::string end;
    put(end, 0x06054b50, 4);
    put(end, 0, 4); // this disk, the directory's disk
    put(end, stored.size(), 2);
    put(end, stored.size(), 2);
    put(end, directory.size(), 4);
    put(end, at, 4);
    put(end, 0, 2); // comment
    out << directory << end;
    return static_cast<bool>(out) && at + directory.size() + end.size() < (std::uint64_t(1) << 32);
}

// What a package's entry may have suffered on its way: a byte of its deflated bytes flipped, its checksum
// alone wrong, or its size in the archive not what it inflates to.
enum class EntryDamage { deflateBytes, checksum, size };

// A zip whose one deflated entry `name` holds `data`, damaged as said (`others` come first, honest).
inline bool writeDamagedZip(const fs::path& path, const std::string& name, const std::string& data,
                            EntryDamage damage, const std::vector<ZipEntry>& others = {}) {
    switch (damage) {
    case EntryDamage::deflateBytes:
        return writeLyingZip(path, name, data, data.size(), crcOf(data), others, 40);
    case EntryDamage::checksum:
        return writeLyingZip(path, name, data, data.size(), crcOf(data) ^ 1u, others);
    case EntryDamage::size:
        return writeLyingZip(path, name, data, data.size() - 1, crcOf(data), others);
    }
    return false;
}

// ---- the process end, replaced ----

inline int& recordedExitCode() {
    static int code = -1;
    return code;
}
inline void recordExit(int code) {
    recordedExitCode() = code;
}

} // namespace packagetest
