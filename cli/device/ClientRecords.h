#pragma once
// What a device's version.xml says about it: the software block, its applications, content packages
// and maps. Version texts of software, applications and contents are kept in three-part form.

#include <cstdint>
#include <string>

namespace ZorivanLorix {

// "major.minor.patch" from any version text: "5" -> "5.0.0", "5.2" -> "5.2.0", "5..1" -> "5.0.1",
// "" -> "0.0.0"; further dots stay in the patch ("5.2.1.7").
std::wstring normalizeVersionText(const std::wstring& version);

// Marker that stands in for a map digest GET_INFO did not ask for.
extern const wchar_t* const kMd5NotComputed; // "MD5NOTNEEDTOCOMPUTED"

class ClientSoftware {
public:
    virtual ~ClientSoftware() = default;
    virtual std::wstring normalizeVersion(const std::wstring& version) const {
        return normalizeVersionText(version);
    }

    std::wstring getBrand() const { return m_brand; }
    void setBrand(const std::wstring& value) { m_brand = value; }
    std::wstring getPlatform() const { return m_platform; }
    void setPlatform(const std::wstring& value) { m_platform = value; }
    std::wstring getVersion() const { return normalizeVersion(m_version); }
    void setVersion(const std::wstring& value) { m_version = normalizeVersion(value); }
    std::wstring getId() const { return m_id; }
    void setId(const std::wstring& value) { m_id = value; }
    std::wstring getGts() const { return m_gts; }
    void setGts(const std::wstring& value) { m_gts = value; }
    std::wstring getProductid() const { return m_productid; }
    void setProductid(const std::wstring& value) { m_productid = value; }
    std::wstring getIMEI() const { return m_imei; }
    void setIMEI(const std::wstring& value) { m_imei = value; }
    std::wstring getStyle() const { return m_style; }
    void setStyle(const std::wstring& value) { m_style = value; }

    // A block without a real version ("0.0.0") does not describe software.
    bool isValid() const;

private:
    std::wstring m_brand;
    std::wstring m_platform;
    std::wstring m_version = L"0.0.0";
    std::wstring m_id;
    std::wstring m_gts;
    std::wstring m_productid;
    std::wstring m_imei;
    std::wstring m_style;
};

class ClientApplication {
public:
    virtual ~ClientApplication() = default;
    virtual std::wstring normalizeVersion(const std::wstring& version) const {
        return normalizeVersionText(version);
    }

    std::wstring getName() const { return m_name; }
    void setName(const std::wstring& value) { m_name = value; }
    std::wstring getBrand() const { return m_brand; }
    void setBrand(const std::wstring& value) { m_brand = value; }
    std::wstring getVersion() const { return normalizeVersion(m_version); }
    void setVersion(const std::wstring& value) { m_version = normalizeVersion(value); }
    // The tag name of the application's element.
    std::wstring getCategory() const { return m_category; }
    void setCategory(const std::wstring& value) { m_category = value; }

    bool isValid() const;

private:
    std::wstring m_name;
    std::wstring m_brand;
    std::wstring m_version = L"0.0.0";
    std::wstring m_category;
};

class ClientContent {
public:
    virtual ~ClientContent() = default;
    virtual std::wstring normalizeVersion(const std::wstring& version) const {
        return normalizeVersionText(version);
    }

    std::wstring getCompany() const { return m_company; }
    void setCompany(const std::wstring& value) { m_company = value; }
    std::wstring getName() const { return m_name; }
    void setName(const std::wstring& value) { m_name = value; }
    std::wstring getVersion() const { return normalizeVersion(m_version); }
    void setVersion(const std::wstring& value) { m_version = normalizeVersion(value); }
    std::wstring getCategory() const { return m_category; }
    void setCategory(const std::wstring& value) { m_category = value; }
    // The registry entry's uninstall value; 0 without an entry.
    int getDeletable() const { return m_deletable; }
    void setDeletable(int value) { m_deletable = value; }

    bool isValid() const;

private:
    std::wstring m_company;
    std::wstring m_name;
    std::wstring m_version = L"0.0.0";
    std::wstring m_category;
    int m_deletable = 0;
};

class ClientMap {
public:
    std::wstring getName() const { return m_name; }
    void setName(const std::wstring& value) { m_name = value; }
    // File name of the first file the registry lists for the map.
    std::wstring getFile() const { return m_file; }
    void setFile(const std::wstring& value) { m_file = value; }
    // Bytes of the listed files that exist.
    std::int64_t getSize() const { return m_size; }
    void setSize(std::int64_t value) { m_size = value; }
    int getDeletable() const { return m_deletable; }
    void setDeletable(int value) { m_deletable = value; }
    // Digest of the first 102,400 bytes of the last listed file, or kMd5NotComputed.
    std::wstring getMd5() const { return m_md5; }
    void setMd5(const std::wstring& value) { m_md5 = value; }
    std::wstring getCompany() const { return m_company; }
    void setCompany(const std::wstring& value) { m_company = value; }
    // As read: map versions are not normalised.
    std::wstring getVersion() const { return m_version; }
    void setVersion(const std::wstring& value) { m_version = value; }
    // Set by the drive reader for the maps it finds itself.
    std::wstring getStorageForSoftware() const { return m_storageForSoftware; }
    void setStorageForSoftware(const std::wstring& value) { m_storageForSoftware = value; }

private:
    std::wstring m_name;
    std::wstring m_file;
    std::int64_t m_size = 0;
    int m_deletable = 0;
    std::wstring m_md5;
    std::wstring m_company;
    std::wstring m_version;
    std::wstring m_storageForSoftware;
};

} // namespace ZorivanLorix
