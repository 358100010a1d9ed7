#pragma once

#include <string>
#include <string_view>

namespace Handover {

/// The SHA-256 digest of bytes, as 64 lower-case hexadecimal digits. Written out here because
/// the socket's name is made from it, as every version made it, and the small front program
/// links no library that has it.
std::string sha256Hex(std::string_view bytes);

} // namespace Handover
