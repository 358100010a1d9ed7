/*
 * Sets no limit, so active() stays at its initial false.
 */
#include "filesizelimit.h"

FileSizeLimit::FileSizeLimit(qint64) {}

FileSizeLimit::~FileSizeLimit() = default;
