/*
 * Holds the deadline and path arithmetic of the channel, which works on clock values and text
 * alone and makes no socket or file calls.
 */
#include "localchannel.h"

#include <algorithm>
#include <vector>

namespace LocalChannel {

int remainingMs(Deadline deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Never negative, since poll() takes a negative time-out as endless; the upper bound keeps the
    // result within an int.
    return int(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 1 << 30));
}

} // namespace LocalChannel

namespace LocalChannel {

std::string cleanPath(const std::string &path)
{
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(at, end - at);
        if (part == "..") {
            // At the root ".." is dropped, but a relative path keeps it: "/a/../../b" gives "/b",
            // "a/../../b" gives "../b".
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        at = end + 1;
    }
    std::string result;
    for (const std::string &part : parts)
        result += (result.empty() && !absolute ? "" : "/") + part;
    if (result.empty())
        return absolute ? "/" : (path.empty() ? "" : ".");
    return result;
}

} // namespace LocalChannel
