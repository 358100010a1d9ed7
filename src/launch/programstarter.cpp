#include "programstarter.h"

#include "commandline.h"

StartResult ProgramStarter::startWords(const QStringList &words, const Options &options)
{
    // The launch-string rule gives these words back as they are.
    return start(joinCommandLine(words), options);
}
