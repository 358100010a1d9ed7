#pragma once

#include <string>

/// The program that opens the window, installed beside the front program or, installed, in the
/// libexec folder beside its bin folder.
namespace WindowProgram {

/// The window program's path, found from the path of this very program; empty with why when
/// there is none.
std::string find(const char *argv0, std::string *why);
/// Replaces this process with the window program, with the same arguments and environment:
/// whoever started the front then holds the window's process. Returns only when that failed,
/// with why.
void replaceWith(const std::string &path, char *argv[], std::string *why);
/// This process's id, which the window program that replaces it keeps.
long processId();

} // namespace WindowProgram
