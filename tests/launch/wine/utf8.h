/*
 * Turns UTF-16 text into UTF-8 bytes by measuring first and then filling.
 */
#pragma once

// The test's Windows programs write their reports in UTF-8.

#include <windows.h>

#include <string>

inline std::string utf8(const std::wstring &text)
{
    // The explicit length keeps a terminating null out of the count.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), size, nullptr,
                        nullptr);
    return bytes;
}
