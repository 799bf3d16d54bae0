/*
 * Gathers a message across update calls into 64-byte blocks, then pads and finishes it in final;
 * init starts the next message.
 */
#pragma once
// RFC 1321 digest, given as 32 upper-case hexadecimal digits.

#include <cstdint>
#include <string>

namespace setup2 {

class MD5 {
public:
    MD5();
    virtual ~MD5();
    void init();
    void update(const unsigned char* bytes, std::uint32_t count);
    void final(unsigned char digest[16]);
    // Runs final, which zeroes the state, so init must come before another message.
    std::string hexDigest();

private:
    std::uint32_t m_state[4];
    std::uint32_t m_count[2];
    unsigned char m_buffer[64];
    char m_text[40];
};

} // namespace setup2

namespace ZorivanLorix {
std::wstring md5OfFile(const std::wstring& path);
std::wstring md5OfFileStart(const std::wstring& path, std::uint32_t limit = 102400, std::uint32_t blockSize = 102400);
} // namespace ZorivanLorix
