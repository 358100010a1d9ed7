#pragma once

#include <QByteArray>

#include <string>
#include <vector>

/// The environment of a started program: the launcher's own, less what tied the launcher's start
/// to its launcher, plus the activation token and startup id of this start where there are any.
/// A token serves as both, as toolkits read either.
std::vector<std::string> childEnvironment(const char *const *inherited, const QByteArray &token,
                                          const QByteArray &startupId);
