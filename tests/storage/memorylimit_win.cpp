/*
 * Sets no limit, so active() stays at its initial false.
 */
#include "memorylimit.h"

MemoryLimit::MemoryLimit(qint64) {}

MemoryLimit::~MemoryLimit() = default;
