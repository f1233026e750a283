#pragma once

#include <QString>
#include <atomic>
#include <string>

// The sandbox speaks std::string, the program QString.
inline QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// A VAT registration number no other test of this process has used, so each test has a business
// of its own in the process's sandbox.
inline std::string NewVrn()
{
    static std::atomic<int> next{410000000};
    return std::to_string(++next);
}
